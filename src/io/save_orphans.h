// The names a save gives its temporaries beside the target, and the removal
// of those that killed saves left behind. Shared by every writer of files
// on POSIX (AtomicFile, and the command line's output set), so that any of
// them clears the others' orphans by the same rules.
//
// A temporary of target is named ".target" + mark + six letters: the mark
// '.' for a temporary named from its creation, '~' for an unnamed one given
// its name once complete. Each writer holds flock on its temporary for as
// long as it has a name, so one that no process holds is an orphan: at once
// for a complete one (locked before it had a name), after two seconds for a
// named one (created a moment before it is locked).
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace swfgen {

enum class TemporaryKind { Named, Complete };

// A name for a temporary of target that no other save picks at the same
// time; a collision only costs another attempt, since temporaries are
// created exclusively.
std::string TemporaryName(std::string_view target, TemporaryKind kind);

// Removes the orphaned temporaries of the targets (names in the folder
// open as folder) with one listing of it. Best effort: what cannot be
// looked at stays.
void RemoveOrphans(int folder,
                   const std::set<std::string, std::less<>>& targets);

}  // namespace swfgen
