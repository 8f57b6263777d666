// Fields of structs: s.f read and written, s.(name), and the value a
// catch gives its variable.
#pragma once

#include <string>

#include "errors.h"
#include "value.h"

namespace mexhost::lang {

// Throws RunError unless name is a field name: a letter, then letters,
// digits or _, at most 63 characters.
void check_field_name(const std::string& name);

// s.name of a struct with one element; throws for anything else or no such field.
Value field_of(const Value& s, const std::string& name);
bool has_field(const Value& s, const std::string& name);

// s with s.name = v; s null (the variable does not exist yet) makes a
// struct of one element.
Value with_field(const Value& s, const std::string& name, const Value& v);

// The name in s.(expression): a text row that is a valid name.
std::string field_name(const Value& v);

// What "catch err" holds: err.message and err.identifier.
Value error_value(const RunError& error);

}  // namespace mexhost::lang
