/*
 * Replays one recorded run headless and prints the state hash, board value and times it ended
 * with. The steps run from cheap to costly: board lookup, file bytes, declared version, full
 * parse, replay folder, scene check, replay. The replay's end callback copies its results out of
 * the runtime into a local struct. That struct is printed only when the status is 0, so a failed
 * run never prints a partial verdict.
 */
#include "platform/host/verify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "platform/base/std_compat.h"
#include "platform/console/state_hash.h"
#include "platform/host/recording.h"
#include "platform/host/session.h"
#include "platform/host/version.h"
#include "platform/runtime/runtime.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The type is compared first, so integer 5 and float 5.0 count as different. Whatever is not an
// int32 is read as a float.
bool same(const stored_value& a, const stored_value& b) {
  if (a.index() != b.index()) return false;
  if (const auto* i = std::get_if<std::int32_t>(&a)) return *i == std::get<std::int32_t>(b);
  // Bit for bit: a NaN written again is no change.
  return compat::bit_cast<std::uint32_t>(std::get<float>(a)) ==
         compat::bit_cast<std::uint32_t>(std::get<float>(b));
}

// The widest float at three decimals takes 44 characters (sign, 39 digits, point, decimals), so it
// fits; snprintf would cut anything longer.
std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::optional<stored_value> start_value(const recording_start& start, std::string_view key) {
  for (const auto& [k, v] : start.store)
    if (k == key) return v;
  return std::nullopt;
}

}  // namespace

std::string run_value(const board_info& board, const std::optional<stored_value>& before,
                      const std::optional<stored_value>& after) {
  if (!after || (before && same(*before, *after))) return "none";
  const double v = std::visit([](auto x) { return static_cast<double>(x); }, *after);
  if (!std::isfinite(v)) return "none";
  if (board.seconds) return fixed(v, 3);
  return fixed(std::trunc(v), 0);  // integer boards: the whole part, as the ranking button sends it
}

int run_verify(const verify_request& request, const registry& classes, const std::string& assets,
               std::ostream& out, std::ostream& err) {
  const board_info* board = find_board(request.board);
  if (!board) {
    err << "aliftaxi: no ranking board named \"" << request.board << "\"\n";
    return 1;
  }
  std::string bytes, error;
  if (!read_recording_bytes(request.file, bytes, error)) {
    err << "aliftaxi: " << error << '\n';
    return 2;
  }
  // Checked ahead of the full parse, so a newer format is reported as 3 and not as a damaged file.
  if (const std::uint64_t v = declared_version(bytes); v > recording_version) {
    err << "aliftaxi: " << request.file << ": unsupported version " << v << '\n';
    out << "unsupported version " << v << '\n';
    return 3;
  }
  recording rec;
  if (!parse_recording(bytes, rec, error)) {
    err << "aliftaxi: " << request.file << ": " << error << '\n';
    return 2;
  }
  // clear() alone keeps the capacity; the raw bytes are not needed while the replay runs.
  bytes.clear();
  bytes.shrink_to_fit();

  std::error_code ec;
  // A folder that does not exist yet passes, as does an empty one. The error_code overloads report
  // trouble without throwing.
  if (!request.data_dir.empty() && fs::exists(request.data_dir, ec) &&
      !fs::is_empty(request.data_dir, ec)) {
    err << "aliftaxi: " << request.data_dir
        << " is not empty; --verify plays in an empty folder of its own\n";
    return 1;
  }
  const std::string folder = make_replay_folder(rec.start, request.data_dir, error);
  if (folder.empty()) {
    // Names of data files come from the recording: a bad one is the file's fault.
    const bool files_fault = error.find("the recording names") != std::string::npos;
    err << "aliftaxi: " << (files_fault ? request.file + ": " : "") << error << '\n';
    return files_fault ? 2 : 1;
  }
  struct reached {
    std::string state, value;
    double game_seconds = 0.0;
  } end;
  // Starts as the bad-file status, which the unknown-scene branch leaves as it is.
  int status = 2;
  try {
    // The probe runtime lives only inside this lambda: the names are returned by value and it is
    // gone before the replay builds its own.
    const auto names = [&] {
      runtime probe(classes, {assets, 1});
      return probe.scene_names();
    }();
    if (std::find(names.begin(), names.end(), rec.start.scene) == names.end()) {
      err << "aliftaxi: " << request.file << ": byte " << rec.scene_at << ": no scene named \""
          << rec.start.scene << "\"\n";
    } else {
      const auto quiet = [](const std::string&) {};  // the replay's own chatter is not the verdict
      // The callback reads the runtime while it still exists. The value is judged against the
      // recording's start, so a best that was merely carried in yields "none".
      status = replay_headless(classes, assets, rec, folder, -1.0, nullptr, quiet,
                               [&](runtime& rt, local_services&) {
                                 end.state = state_hash(rt);
                                 end.value = run_value(*board, start_value(rec.start, board->key),
                                                       rt.store().get(std::string(board->key)));
                                 end.game_seconds = rt.now();
                                 rt.store().commit();
                                 return 0;
                               });
      if (status != 0) {
        err << "aliftaxi: " << request.file << ": byte " << rec.scene_at << ": its first scene \""
            << rec.start.scene << "\" does not load\n";
        status = 2;
      }
    }
  } catch (const std::exception& e) {
    err << "aliftaxi: " << request.file << ": the replay stopped: " << e.what() << '\n';
    status = 1;
  }
  // Reached after a failed or throwing replay too, so the temporary folder goes either way; a
  // folder the caller named is kept. A failed removal lands in ec and leaves the status alone.
  if (request.data_dir.empty()) fs::remove_all(folder, ec);
  if (status != 0) return status;
  out << "version " << game_version << '\n'
      << "state " << end.state << '\n'
      << "value " << end.value << '\n'
      << "game_seconds " << fixed(end.game_seconds, 6) << '\n'
      << "real_seconds " << fixed(rec.seconds(), 6) << '\n';
  out.flush();
  return 0;
}

}  // namespace engine
