#include "platform/runtime/json_source.h"

#include <algorithm>
#include <string_view>

namespace engine {

namespace {

// The line (from 1) that the character at `offset` stands on.
int line_at(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(),
                                         text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Maps the JSON path of every value in a (valid) text to the line it starts on,
// so errors can name a line without a second parser.
class line_scanner {
 public:
  line_scanner(const std::string& t, std::map<std::string, int>& out) : t_(t), out_(out) {}
  void run() {
    if (t_.rfind("\xEF\xBB\xBF", 0) == 0) i_ = 3;  // a byte-order mark
    skip();
    value("", 0);
  }

 private:
  void skip() {
    while (i_ < t_.size() &&
           (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) {
      if (t_[i_] == '\n') ++line_;
      ++i_;
    }
  }
  std::string str() {
    std::string s;
    ++i_;  // opening quote
    while (i_ < t_.size() && t_[i_] != '"') {
      if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
        ++i_;
        char c = t_[i_];
        s += c == 'n' ? '\n' : c == 't' ? '\t' : c;  // enough for key names
      } else {
        s += t_[i_];
      }
      ++i_;
    }
    ++i_;
    return s;
  }
  void value(const std::string& path, int depth) {
    if (depth > 256) stop_ = true;  // deeper values simply get no line
    if (stop_ || i_ >= t_.size()) return;
    out_.emplace(path, line_);
    char c = t_[i_];
    if (c == '{') {
      ++i_;
      skip();
      while (!stop_ && i_ < t_.size() && t_[i_] != '}') {
        if (t_[i_] != '"') return;  // not valid JSON; give up quietly
        std::string key = str();
        skip();
        if (i_ < t_.size() && t_[i_] == ':') ++i_;
        skip();
        value(path + "/" + escape_key(key), depth + 1);
        skip();
        if (i_ < t_.size() && t_[i_] == ',') ++i_;
        skip();
      }
      ++i_;
    } else if (c == '[') {
      ++i_;
      skip();
      int n = 0;
      while (!stop_ && i_ < t_.size() && t_[i_] != ']') {
        value(path + "/" + std::to_string(n++), depth + 1);
        skip();
        if (i_ < t_.size() && t_[i_] == ',') ++i_;
        skip();
      }
      ++i_;
    } else if (c == '"') {
      str();
    } else {
      while (i_ < t_.size() &&
             std::string_view(",]} \t\r\n").find(t_[i_]) == std::string_view::npos)
        ++i_;
    }
  }
  const std::string& t_;
  std::map<std::string, int>& out_;
  std::size_t i_ = 0;
  int line_ = 1;
  bool stop_ = false;
};

}  // namespace

std::string escape_key(const std::string& k) {
  std::string out;
  for (char c : k) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

bool json_source::parse(std::string file, std::string text, std::vector<load_error>& errors) {
  file_ = std::move(file);
  text_ = std::move(text);
  lines_.reset();
  const std::string& text_ref = text_;
  // Copies of parsed values recurse, so nesting is bounded before parsing.
  constexpr int max_depth = 128;
  int depth = 0, line = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text_ref.size(); ++i) {
    char c = text_ref[i];
    if (c == '\n') ++line;
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        errors.push_back(
            {file_, "", line, "nesting deeper than " + std::to_string(max_depth) + " levels"});
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    root_ = json::parse(text_ref);
    return true;
  } catch (const json::parse_error& e) {
    load_error err;
    err.file = file_;
    err.line = line_at(text_ref, e.byte);
    std::string what = e.what();
    auto pos = what.find("syntax error");
    err.message = "malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos));
    errors.push_back(std::move(err));
    return false;
  } catch (const json::exception& e) {
    // A number too large even for a double ("number overflow parsing '1e999'"):
    // the line of that number, when it can be found.
    std::string what = e.what();
    int line = 0;
    auto open = what.find('\''), close = what.rfind('\'');
    if (open != std::string::npos && close > open + 1) {
      auto at = text_ref.find(what.substr(open + 1, close - open - 1));
      if (at != std::string::npos) line = line_at(text_ref, at);
    }
    auto pos = what.find("] ");
    errors.push_back(
        {file_, "", line,
         "malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2))});
    return false;
  }
}

int json_source::line_of(const std::string& path) const {
  if (!lines_) {
    lines_.emplace();
    line_scanner(text_, *lines_).run();
  }
  auto it = lines_->find(path);
  return it == lines_->end() ? 0 : it->second;
}

}  // namespace engine
