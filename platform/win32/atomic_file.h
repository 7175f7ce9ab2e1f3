// Saving a whole file safely: a temporary file beside it, flushed and renamed over it.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// Replaces the file at `path` (already mapped by MapPath) with `bytes`.
// - A symbolic link is followed to the file it names: that file is replaced
//   and the link stays a link.
// - The bytes go to a temporary file in the file's folder, named
//   ".<name>.tmp<process id>-<n>", which is flushed and renamed over the file,
//   so the file is always either the old or the new one. Temporary files of
//   earlier saves whose process has ended (a crash during a save) are
//   removed first.
// - Where the folder takes no new file but the file itself is writable, the
//   file is rewritten in place and flushed instead.
// The new file gets `*keepMode` when given, else the old file's permissions,
// else 0666 less the umask. False on failure, with the old file untouched and
// errno telling why.
bool SaveFileAtomically(const std::string& path, const std::string& bytes, const mode_t* keepMode);

// The file a path names once symbolic links are followed (at most 40 of
// them); the path itself when it is not a link. Empty for a loop.
std::string FollowLinks(const std::string& path);

}  // namespace platform
