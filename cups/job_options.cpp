/*
 * Splits a job's option string into name and value pairs, and collects the plain attributes of PPD
 * text. ParseJobOptions moves one index through its text and lends it to ReadValue after an '=',
 * so each goes on where the other stopped. Malformed input is not reported: an unclosed quote or
 * brace runs to the end of the text, and PPD lines of another form are skipped.
 */
#include "cups/job_options.h"

namespace querno::cups {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads one value from text[i]; leaves i after it.
std::string ReadValue(std::string_view text, std::size_t& i) {
  std::string value;
  // Braces stay in the value, and blanks and quotes between them are ordinary characters, so {a=1
  // b='x'} comes back whole. Outside braces quotes are dropped and the pieces join: a'b c'd gives
  // "ab cd".
  int depth = 0;  // inside {...}
  while (i < text.size()) {
    const char c = text[i];
    if (depth == 0 && IsBlank(c)) break;
    // A backslash that ends the text has nothing to take and is kept as itself.
    if (c == '\\' && i + 1 < text.size()) {
      value += text[i + 1];
      i += 2;
      continue;
    }
    if ((c == '\'' || c == '"') && depth == 0) {
      ++i;
      while (i < text.size() && text[i] != c) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i++];
      }
      if (i < text.size()) ++i;  // the closing quote
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) --depth;
    value += c;
    ++i;
  }
  return value;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::vector<JobOption> ParseJobOptions(std::string_view text) {
  std::vector<JobOption> options;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string name;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '=') name += text[i++];
    if (i < text.size() && text[i] == '=') {
      ++i;
      std::string value = ReadValue(text, i);
      // A value without a name, as in "=x", is still read so that the index passes it, then
      // dropped.
      if (!name.empty()) options.push_back({std::move(name), std::move(value)});
      continue;
    }
    if (name.empty()) continue;
    // "noDS" becomes DS=false; a bare "no" is too short for the prefix and becomes no=true.
    if (name.size() > 2 && (name[0] == 'n' || name[0] == 'N') && (name[1] == 'o' || name[1] == 'O')) {
      options.push_back({name.substr(2), "false"});
    } else {
      options.push_back({std::move(name), "true"});
    }
  }
  return options;
}

std::map<std::string, std::string> PpdAttributes(std::string_view ppd_text) {
  std::map<std::string, std::string> attributes;
  std::size_t start = 0;
  while (start < ppd_text.size()) {
    // Either character ends a line, so CR LF yields an extra empty line, which the length test
    // below drops.
    std::size_t end = ppd_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = ppd_text.size();
    const std::string_view line = ppd_text.substr(start, end - start);
    start = end + 1;
    if (line.size() < 2 || line[0] != '*' || line[1] == '%') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view keyword = line.substr(1, colon - 1);
    // "*PageSize Letter/...:" has an option part: not a plain attribute.
    if (keyword.empty() || keyword.find_first_of(" \t/") != std::string_view::npos) continue;
    std::string_view value = TrimBlanks(line.substr(colon + 1));
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    attributes.emplace(std::string(keyword), std::string(value));
  }
  return attributes;
}

}  // namespace querno::cups
