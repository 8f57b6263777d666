#include <cstring>

#include "array.h"
#include "mx_host.h"

namespace mexhost {

namespace {

// 64-bit multiply-xorshift mixing; fast and well spread, not cryptographic.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  h *= 0xFF51AFD7ED558CCDULL;
  return h ^ (h >> 33);
}

std::uint64_t hash_bytes(std::uint64_t h, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = mix(h, word);
  }
  std::uint64_t tail = 0;
  if (i < bytes) std::memcpy(&tail, p + i, bytes - i);
  return mix(h, tail ^ bytes);
}

}  // namespace

std::uint64_t fingerprint(const mxArray* a) {
  if (a == nullptr) return 0;
  std::uint64_t h = mix(static_cast<std::uint64_t>(a->class_id), a->complex ? 1 : 0);
  h = hash_bytes(h, a->dims.data(), a->dims.size() * sizeof(std::size_t));
  for (const std::string& field : a->fields) h = hash_bytes(h, field.data(), field.size());
  if (holds_arrays(a)) {
    for (mxArray* e : element_slots(a)) {
      h = mix(h, reinterpret_cast<std::uintptr_t>(e));
      h = mix(h, fingerprint(e));
    }
    return h;
  }
  h = mix(h, reinterpret_cast<std::uintptr_t>(a->payload.get()));
  h = hash_bytes(h, a->real, a->bytes);
  if (a->complex) h = hash_bytes(h, a->imag, a->bytes);
  if (a->sparse) {
    h = hash_bytes(h, a->ir, a->nzmax * sizeof(std::size_t));
    h = hash_bytes(h, a->jc, (a->dims[1] + 1) * sizeof(std::size_t));
  }
  return h;
}

std::uint64_t value_hash(const mxArray* a) {
  if (a == nullptr) {  // an empty element: as the 0x0 double array it shows and reads as
    const std::size_t dims[] = {0, 0};
    const std::uint64_t h = hash_bytes(mix(static_cast<std::uint64_t>(mxDOUBLE_CLASS), 0), dims, sizeof dims);
    return hash_bytes(mix(h, 0), nullptr, 0);
  }
  std::uint64_t h = mix(static_cast<std::uint64_t>(a->class_id), a->complex ? 1 : 0);
  h = hash_bytes(h, a->dims.data(), a->dims.size() * sizeof(std::size_t));
  for (const std::string& field : a->fields) h = hash_bytes(h, field.data(), field.size());
  if (holds_arrays(a)) {
    for (mxArray* e : element_slots(a)) h = mix(h, value_hash(e));
    return h;
  }
  h = mix(h, reinterpret_cast<std::uintptr_t>(a->payload.get()));  // copies of a handle share what it calls
  std::size_t bytes = a->bytes;
  if (a->sparse) {  // the nonzeros in use, not the room beyond them
    const std::size_t used = static_cast<const std::size_t*>(a->jc)[a->dims[1]];
    bytes = used * element_size(a->class_id);
    h = hash_bytes(h, a->ir, used * sizeof(std::size_t));
    h = hash_bytes(h, a->jc, (a->dims[1] + 1) * sizeof(std::size_t));
  }
  h = hash_bytes(h, a->real, bytes);
  if (a->complex) h = hash_bytes(h, a->imag, bytes);
  return h;
}

std::vector<std::size_t> dims_of(const mxArray* a) { return a->dims; }

std::string shape_text(const mxArray* a, std::string_view separator) {
  std::string text = std::to_string(a->dims[0]);
  for (std::size_t k = 1; k < a->dims.size(); ++k) text.append(separator).append(std::to_string(a->dims[k]));
  return text;
}

void* imaginary_data(const mxArray* a) { return a->imag; }

const char* class_name_of(const mxArray* a) { return class_name(a->class_id); }

}  // namespace mexhost
