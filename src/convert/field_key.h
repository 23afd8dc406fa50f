// The key two fields of one label in one table share, by which second fields are found: the
// table's prefix and the field's label, case ignored (GLO:X and x are one field X of
// `globales`, GLOT:X another), and its hash.
#pragma once

#include <cstdint>

#include "convert/field_place.h"

namespace velto {

// Whether two places are one field of one table.
bool SameFieldKey(const FieldPlace& a, const FieldPlace& b);

// A hash of a place's key: equal keys hash alike. Both halves depend on every byte (a table of
// them may place a key by one half and keep the other).
std::uint64_t HashFieldKey(const FieldPlace& place);
// A hash of keys, for tests that give a poor one so that keys that differ meet.
using FieldKeyHash = std::uint64_t (*)(const FieldPlace& place);

}  // namespace velto
