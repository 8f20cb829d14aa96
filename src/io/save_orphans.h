// The names a save gives its temporaries beside the target, and the removal
// of those that killed saves left behind. Shared by every writer of files
// on POSIX (AtomicFile, whichever program holds it), so that any of them
// clears the others' orphans by the same rules.
//
// A temporary of target is named ".target" + mark + six letters: the mark
// '.' for a temporary named from its creation, '~' for an unnamed one given
// its name once complete. A target whose name leaves no room for that (a
// file system takes 255 bytes a name) gives its temporaries the name's
// first bytes and a hash of the whole instead: ".first#hash" + mark + six.
//
// A named temporary lives as long as its save and is locked (flock) by it
// from just after its creation: one that no process holds and that is two
// seconds old is an orphan. A complete one lives only from its name to its
// rename, two calls apart, and is not locked (a save of the module makes
// as few calls as it can): one that stays in place a quarter of a second
// is an orphan.
//
// The first complete names of a target are always the same ones (its
// slots), so that the next save of that target meets an orphan there and
// removes it without listing the folder; the names after them are random,
// so that names taken by another user cannot stop a save.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <string_view>

namespace swfgen {

enum class TemporaryKind { Named, Complete };

// Complete names tried first, in this order, before random ones.
inline constexpr int kTemporarySlots = 4;

// A name for a temporary of target: for a complete one, slot < kTemporarySlots
// names that slot; any other is random, so that no other save picks it at
// the same time (a collision only costs another attempt, since temporaries
// are created exclusively).
std::string TemporaryName(std::string_view target, TemporaryKind kind,
                          int slot = kTemporarySlots);

// Frees the slot name in folder, which a save found taken: true when it is
// free afterwards, because it was already, because the save that held it
// renamed it meanwhile, or because it held an orphan, which is removed;
// false when another save holds it.
bool ClearSlot(int folder, const char* name);

// Removes the orphaned temporaries of the targets (names in the folder
// open as folder) with one listing of it. Best effort: what cannot be
// looked at stays.
void RemoveOrphans(int folder,
                   const std::set<std::string, std::less<>>& targets);

}  // namespace swfgen
