/*
 * Turns the bytes of a CSV plan into typed rows, or into problems that each carry a row number.
 * ParsePlan picks the separator from the header, has Records split and unquote the text, maps the
 * header's names to column positions, then checks the rows one by one. A problem in the quoting,
 * the encoding or the header ends the parse before any row is built. Problems in the rows are
 * gathered together, so plan.rows can hold good rows beside them: look at plan.problems first.
 */
#include "tools/paneladd/PlanFile.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/Text.h"

namespace {

// Only worded into messages; the names that are accepted stand in ParsePlan's header loop, and the
// two must change together.
constexpr char16_t kColumns[] = u"program, model, label, action and before";

struct Record {
  size_t row = 0;
  std::vector<std::string> fields;  // bytes as written, quotes taken off
};

// The records of `text`, each field unquoted. A quote that is never closed, or text after a
// closing quote, stops the reading with a problem at the row where it lies.
std::vector<Record> Records(std::string_view text, char separator, std::vector<std::pair<size_t, Refusal>>& problems) {
  std::vector<Record> records;
  // A record starts with one empty field, so back() and front() on its fields are valid from the
  // first character on.
  Record record{1, {std::string()}};
  size_t row = 1;  // of the line being read
  bool quoted = false;
  bool afterQuote = false;
  const auto endRecord = [&] {
    records.push_back(std::move(record));
    record = Record{row, {std::string()}};
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for each character: a separator may reallocate the fields, and a line end
    // replaces the record.
    std::string& field = record.fields.back();
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one: "a""b" gives a"b. The second is skipped here, or it
        // would close the field.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
          afterQuote = true;
        }
      } else {
        if (c == '\n') ++row;
        field += c;
      }
      continue;
    }
    if (c == separator) {
      record.fields.emplace_back();
      // Part of a CRLF line end, dropped with afterQuote left set, so a quoted last field may
      // stand before it. Any other CR outside quotes counts as text.
      afterQuote = false;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    } else if (c == '\n') {
      // Counted before endRecord, which gives the new record the current row.
      ++row;
      endRecord();
      afterQuote = false;
    } else if (afterQuote) {
      problems.push_back({record.row,
                          {"plan-quoting",
                           u"text after the closing quote of a field: a quote inside a "
                           u"field is written twice, and the field quoted"}});
      // The records read so far are dropped too, so a quoting problem comes alone.
      return {};
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == '"') {
      problems.push_back({record.row,
                          {"plan-quoting",
                           u"a quote inside a field that does not begin with one: a "
                           u"quote inside a field is written twice, and the field quoted"}});
      return {};
    } else {
      field += c;
    }
  }
  if (quoted) {
    problems.push_back({record.row, {"plan-quoting", u"a quote opened here is never closed"}});
    return {};
  }
  // The last line may lack its line end. After a final line end only one empty field is left,
  // which is no record; empty text thus gives none at all.
  if (record.fields.size() > 1 || !record.fields.front().empty()) records.push_back(std::move(record));
  return records;
}

std::u16string Trimmed(std::u16string text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

}  // namespace

const char* ActionName(PlanAction action) {
  switch (action) {
    case PlanAction::Add: return "add";
    case PlanAction::Remove: return "remove";
    case PlanAction::Replace: return "replace";
  }
  return "add";
}

PlanFile ParsePlan(std::span<const std::byte> bytes) {
  PlanFile plan;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Left in place, the byte order mark would become part of the first column's name, which would
  // then match none.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // The separator is the header's: the first comma or semicolon outside quotes.
  char separator = ',';
  // A doubled quote flips this twice and so changes nothing. With "a,b";model the comma is passed
  // over and the semicolon chosen; a header of one column keeps the comma.
  bool inQuotes = false;
  for (const char c : text) {
    if (c == '"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    if (c == ',' || c == ';') {
      separator = c;
      break;
    }
    if (c == '\n') break;
  }
  std::vector<Record> records = Records(text, separator, plan.problems);
  if (!plan.problems.empty()) return plan;
  if (records.empty()) {
    // Row 0: the problem belongs to no line.
    plan.problems.push_back(
        {0, {"plan-empty", std::u16string(u"the plan is empty: its first row names the columns, ") + kColumns}});
    return plan;
  }
  // Checked before FromUtf8 sees any field, with one problem per record however many of its fields
  // fail.
  for (const auto& record : records) {
    for (const auto& field : record.fields) {
      if (IsValidUtf8(field)) continue;
      plan.problems.push_back({record.row,
                               {"plan-not-utf8",
                                u"the row is not UTF-8 text: save the plan as \"CSV "
                                u"UTF-8\" (a choice of the spreadsheet's Save As)"}});
      break;
    }
  }
  if (!plan.problems.empty()) return plan;

  // The columns, by name.
  std::optional<size_t> program, model, label, action, before;
  // The first record is the header even when blank: an empty line above the names, or a separator
  // after the last one, gives an empty name and is refused as unknown.
  const Record& header = records.front();
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::u16string name = Trimmed(FromUtf8(header.fields[i]));
    // Null means the name is unknown; a slot that already holds a position means it came twice.
    std::optional<size_t>* column = nullptr;
    for (const auto& [known, slot] :
         {std::pair(u"program", &program), std::pair(u"model", &model), std::pair(u"label", &label),
          std::pair(u"action", &action), std::pair(u"before", &before)}) {
      if (EqualsIgnoreCase(name, known)) column = slot;
    }
    if (column == nullptr) {
      plan.problems.push_back({1,
                               {"plan-header", u"the header names a column \"" + name +
                                                   u"\", which paneladd does not know; the columns are " + kColumns}});
    } else if (*column) {
      plan.problems.push_back({1, {"plan-header", u"the header names the column \"" + name + u"\" twice"}});
    } else {
      *column = i;
    }
  }
  // Without a program column a plan of removals still parses, while its add and replace rows fail
  // below as incomplete. Without an action column every row is an add.
  if (!model || !label) {
    plan.problems.push_back(
        {1,
         {"plan-header", std::u16string(u"the header must name the columns model and label (and program, for "
                                        u"adding); the columns are ") +
                             kColumns}});
  }
  if (!plan.problems.empty()) return plan;

  for (size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    // An absent column and a row too short to reach it both read as empty, so trailing fields may
    // be left out.
    const auto field = [&](const std::optional<size_t>& column) {
      return column && *column < record.fields.size() ? Trimmed(FromUtf8(record.fields[*column])) : std::u16string();
    };
    // Covers rows of separators alone, such as ;;; as well as empty lines.
    if (std::all_of(record.fields.begin(), record.fields.end(),
                    [](const std::string& f) { return f.find_first_not_of(" \t") == std::string::npos; })) {
      continue;  // a blank row
    }
    PlanRow row;
    // The line in the file, not the index in plan.rows: blank and refused rows leave gaps.
    row.row = record.row;
    row.program = field(program);
    row.model = field(model);
    row.label = field(label);
    row.before = field(before);
    const std::u16string verb = field(action);
    if (verb.empty() || EqualsIgnoreCase(verb, u"add")) {
      row.action = PlanAction::Add;
    } else if (EqualsIgnoreCase(verb, u"remove")) {
      row.action = PlanAction::Remove;
    } else if (EqualsIgnoreCase(verb, u"replace")) {
      row.action = PlanAction::Replace;
    } else {
      plan.problems.push_back(
          {row.row, {"plan-action", u"the action \"" + verb + u"\" is none of add, remove and replace"}});
      // Goes on to the next row, so that one run reports the problems of all rows.
      continue;
    }
    std::u16string missing;
    // Gathers the names into one message: an add row with only a label gives "program, model".
    // Values come trimmed, so blanks alone count as missing.
    const auto need = [&](const std::u16string& value, const char16_t* name) {
      if (value.empty()) missing += (missing.empty() ? u"" : u", ") + std::u16string(name);
    };
    if (row.action != PlanAction::Remove) need(row.program, u"program");
    need(row.model, u"model");
    need(row.label, u"label");
    if (!missing.empty()) {
      plan.problems.push_back(
          {row.row,
           {"plan-row-incomplete", u"the row gives no " + missing +
                                       (row.action == PlanAction::Remove ? u": a remove row needs model and label"
                                                                         : u": an add or replace row needs program, "
                                                                           u"model and label")}});
      continue;
    }
    if (row.action == PlanAction::Remove && !row.before.empty()) {
      plan.problems.push_back({row.row, {"plan-row-incomplete", u"a remove row takes no before"}});
      continue;
    }
    // Kept in file order, which matters because each row is decided on what the rows before it
    // leave.
    plan.rows.push_back(std::move(row));
  }
  return plan;
}
