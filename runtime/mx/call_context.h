// The inner half of the call context: what libmx's own functions record
// about the plug-in call now running. The loader's half is in mx_host.h.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "mx.h"
#include "mx_host.h"
#include "scratch_blocks.h"

namespace mexhost {

struct CallContext;

CallContext* open_call();                // the plug-in call now running, or null
void track_created(mxArray* a);          // a was made now: it belongs to the open call, if any
bool created_in_call(const mxArray* a);  // a belongs to the open call and has not passed to the host
// The open call may change a: no call is open, the call made it, or its plug-in made it persistent.
bool writable_in_call(const mxArray* a);
void set_owner(mxArray* a, const CallContext* owner);  // a and every array it holds; null: the host
void give_to_call(mxArray* a);           // a (host-owned) becomes the open call's, destroyed with it unless returned
void forget_created(mxArray* a);         // a, destroyed or made persistent, leaves the open call's list
void note_finding(std::string finding);  // a misuse to report when the call ends
ScratchBlocks& scratch_blocks();         // the call's, or the host's own outside a call
Fence fence_of_new_blocks();             // the open call's fence, or the host's for the copy it makes now
ScratchBlocks* scratch_holding(void* block);  // scratch_blocks() or the persistent ones, whichever has it; or null
// a's data block (imaginary: its imaginary one) went to mxRealloc in the open
// call, which must install another with the block's setter before it returns.
void note_reallocated(const mxArray* a, bool imaginary);
bool awaits_replacement(const mxArray* a, bool imaginary);  // given to mxRealloc, not yet replaced
void note_replaced(const mxArray* a, bool imaginary);       // its setter installed another block
// Replacing a part of an array the call made (replacements.cpp): freeing or
// destroying the old part, then installing a new one, or the other way round.
enum class ArrayPart { real, imag, ir, jc, element };
// mxFree of block, no scratch block: true when it is a part of an array the
// call may change, which then awaits its replacement, or a block a setter
// took out of one, now released.
bool free_replaced_part(void* block);
// mxDestroyArray of element, which sits in a cell or struct: true when the
// call may change that container; its slot then awaits a new element, and the
// old one goes when that comes.
bool destroy_replaced_element(mxArray* element);
void note_part_installed(const mxArray* a, ArrayPart part, std::size_t slot = 0);
void note_part_missing(const mxArray* a, ArrayPart part, std::string missing);  // reported unless installed
// A block a setter took out of an array: released when the call ends (at
// once outside a call), so that the plug-in may still mxFree it.
void displace_block(void* block, std::size_t capacity);
// At the call's end: reports each part still awaited (when report), releases the displaced blocks.
void settle_replacements(CallContext& c, bool report);

// The interleaved complex layout (interleaved.cpp): x's complex data side by
// side for the open call; x separate again; a copy's separate data from an
// interleaved array; at the call's end, every array the call turned
// interleaved separate again and its copies released.
void* interleaved_data(mxArray* x);
void make_separate(mxArray* a);
void copy_separated(const mxArray* from, mxArray* to);
void settle_interleaved(CallContext& c);

// The open call was handed a's 32-bit index copies (size_views.h): true when
// it had not been before; false too when no call is open.
bool hold_views(const mxArray* a);
std::span<const mxArray* const> views_held();  // the arrays the open call holds so
// For the watched arguments of the open call: the plug-in asked a's class
// (a class test, or a typed accessor that answered), or function read a as
// class read_as, which it is not (gave_null: and handed out a null pointer).
void note_class_asked(const mxArray* a);
void note_read_as(const mxArray* a, const char* function, std::string_view read_as, bool gave_null);
// For the watched arguments of the open call: the plug-in asked whether a is
// sparse (mxIsSparse, its row indices, column starts or nzmax), or function
// handed out a's values block (noted when a is sparse).
void note_sparse_asked(const mxArray* a);
void note_values_read(const mxArray* a, const char* function);

}  // namespace mexhost
