// SPDX-License-Identifier: MIT
// Writing a whole file (a screenshot, any output the game makes in one go) so that the target is the old
// file or the new one, never half of one: the bytes go to a private temporary file in the same folder (made
// exclusively, never through a link), are synced and checked, and the file is renamed into place only over a
// regular file or nothing. A link, a device, a pipe or a folder at the target is refused, not replaced.
#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// `fill` writes the content to the stream it is handed; false (with `error`) when it could not. False, with
// what went wrong in `error` ("FILE: no space left on device"), when the file was not written; the target
// is then as it was.
bool write_whole_file(const std::filesystem::path& target,
                      const std::function<bool(std::FILE* out, std::string& error)>& fill,
                      std::string& error);

}  // namespace engine
