/*
 * Writes the result of an isolated case as bytes and reads it back. serialize_record puts out a
 * first line and then fields in a fixed order; parse_record asks a Reader for the same fields in
 * the same order and gives up at the first that does not fit. Free text follows its byte count, so
 * it may hold newlines or look like a field itself. A change to one of the two functions needs the
 * matching change in the other.
 */
#include "case/case_record.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace gild {
namespace {

// Compared byte for byte, number included, so a record that opens with another number is refused
// before its fields are read.
constexpr std::string_view record_magic = "gild-case-record 3\n";

// Fields are "<name> <value>\n". After "ended <count>\n" come that many
// "left <pid> <length>\n" fields, each followed by exactly that many bytes of
// the process's name; "unowned <count>\n", then "stderr <length>\n" and
// exactly that many bytes; the message is the last, "message <length>\n" and
// then exactly that many bytes.
void add_field(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ' ';
  out += value;
  out += '\n';
}

// Hexadecimal floating point: exact both ways.
std::string exact_text(double value) {
  char text[64];
  // 1.5 becomes "0x1.8p+0"; a double in this form fits easily in the buffer. Should snprintf fail,
  // the text is empty, which real() refuses.
  const int length = std::snprintf(text, sizeof text, "%a", value);
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

// On false, `value` may still have changed: "12x" stores 12 before the end check refuses it. Use
// it after true alone.
bool whole_number(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Cuts pieces off the front of borrowed bytes. The views it hands out point into those bytes, so
// what has to last must be copied.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // The value of the next field, which must be `name`.
  std::optional<std::string_view> field(std::string_view name) {
    // substr shortens at the end of the input rather than failing, so a cut-off record simply does
    // not match. The space check keeps a name from matching the start of a longer one.
    if (rest_.substr(0, name.size()) != name || rest_.substr(name.size(), 1) != " ") return std::nullopt;
    const std::size_t end = rest_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    // For "time 250\n" the newline is at 8, so the value starts at 5 and has 8 - 4 - 1 = 3
    // characters. The matched space puts the newline at 5 or later, so the length cannot wrap.
    const std::string_view value = rest_.substr(name.size() + 1, end - name.size() - 1);
    rest_.remove_prefix(end + 1);
    return value;
  }

  std::optional<std::uint64_t> number(std::string_view name) {
    const std::optional<std::string_view> value = field(name);
    if (!value) return std::nullopt;
    std::uint64_t parsed = 0;
    if (!whole_number(*value, parsed)) return std::nullopt;
    return parsed;
  }

  std::optional<double> real(std::string_view name) {
    const std::optional<std::string_view> value = field(name);
    if (!value) return std::nullopt;
    // strtod needs a terminated string, which a view into the record is not.
    const std::string text(*value);
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    return parsed;
  }

  bool take(std::string_view prefix) {
    if (rest_.substr(0, prefix.size()) != prefix) return false;
    rest_.remove_prefix(prefix.size());
    return true;
  }

  std::optional<std::string_view> bytes(std::size_t count) {
    // Without this check substr would quietly return fewer bytes than asked. A count of 0 succeeds
    // with an empty view, which differs from no value.
    if (rest_.size() < count) return std::nullopt;
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return taken;
  }

  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The upper bound for the cast in parse_record: a kind numbered above this enumerator is refused
// there.
constexpr std::uint64_t last_kind = static_cast<std::uint64_t>(OutcomeKind::TimeLimitExceeded);

}  // namespace

std::string serialize_record(const CaseRecord& record) {
  std::string out(record_magic);
  add_field(out, "kind", std::to_string(static_cast<int>(record.outcome.kind)));
  // The dash keeps a case that was not timed apart from one that took 0.
  add_field(out, "time", record.exec_time ? std::to_string(record.exec_time->count()) : std::string("-"));
  add_field(out, "hint", record.gave_backtrace_hint ? "1" : "0");
  // parse_record expects these five fields exactly when the kind is Benchmarked, so an outcome has
  // to carry samples with that kind and no other.
  if (const std::optional<BenchSamples>& samples = record.outcome.samples) {
    add_field(out, "median", exact_text(samples->median_ns));
    add_field(out, "min", exact_text(samples->min_ns));
    add_field(out, "max", exact_text(samples->max_ns));
    add_field(out, "sum", exact_text(samples->sum_ns));
    add_field(out, "mbps", std::to_string(samples->mb_per_second));
  }
  add_field(out, "ended", std::to_string(record.leftovers.size()));
  for (const EndedProcess& process : record.leftovers) {
    // Process 4321 named "sleep" gives "left 4321 5\n" and then "sleep", with no newline after the
    // name: the next field starts right behind it.
    add_field(out, "left", std::to_string(process.pid) + " " + std::to_string(process.name.size()));
    out += process.name;
  }
  add_field(out, "unowned", std::to_string(record.unowned_failures));
  add_field(out, "stderr", std::to_string(record.run_stderr.size()));
  out += record.run_stderr;
  add_field(out, "message", std::to_string(record.outcome.message.size()));
  out += record.outcome.message;
  return out;
}

// All or nothing: a failure at any point drops what was filled in so far, and finished_from then
// judges the case by how its process ended.
std::optional<CaseRecord> parse_record(std::string_view bytes) {
  Reader reader(bytes);
  if (!reader.take(record_magic)) return std::nullopt;
  CaseRecord record;
  const std::optional<std::uint64_t> kind = reader.number("kind");
  if (!kind || *kind > last_kind) return std::nullopt;
  record.outcome.kind = static_cast<OutcomeKind>(*kind);
  const std::optional<std::string_view> time = reader.field("time");
  if (!time) return std::nullopt;
  if (*time != "-") {
    std::int64_t nanoseconds = 0;
    const auto [end, error] = std::from_chars(time->data(), time->data() + time->size(), nanoseconds);
    if (error != std::errc() || end != time->data() + time->size()) return std::nullopt;
    record.exec_time = Duration(nanoseconds);
  }
  const std::optional<std::uint64_t> hint = reader.number("hint");
  if (!hint || *hint > 1) return std::nullopt;
  record.gave_backtrace_hint = *hint == 1;
  if (record.outcome.kind == OutcomeKind::Benchmarked) {
    BenchSamples samples;
    const std::optional<double> median = reader.real("median");
    const std::optional<double> min = reader.real("min");
    const std::optional<double> max = reader.real("max");
    const std::optional<double> sum = reader.real("sum");
    const std::optional<std::uint64_t> mbps = reader.number("mbps");
    // The five reads run before this one check; a failed read may leave the reader out of step,
    // which does not matter because the record is refused here.
    if (!median || !min || !max || !sum || !mbps) return std::nullopt;
    samples.median_ns = *median;
    samples.min_ns = *min;
    samples.max_ns = *max;
    samples.sum_ns = *sum;
    samples.mb_per_second = *mbps;
    record.outcome.samples = samples;
  }
  const std::optional<std::uint64_t> ended = reader.number("ended");
  if (!ended) return std::nullopt;
  // The count reserves no memory, so one that is too large just fails at the first missing "left"
  // field.
  for (std::uint64_t i = 0; i < *ended; ++i) {
    const std::optional<std::string_view> left = reader.field("left");
    if (!left) return std::nullopt;
    const std::size_t space = left->find(' ');
    std::uint64_t pid = 0;
    std::uint64_t name_length = 0;
    // "4321 5" splits at index 4 into pid and length; a second space would fall into the length
    // and be refused. The pid's range is checked before the cast to pid_t, which could otherwise
    // turn it into another number.
    if (space == std::string_view::npos || !whole_number(left->substr(0, space), pid) ||
        !whole_number(left->substr(space + 1), name_length) || pid == 0 ||
        pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
      return std::nullopt;
    }
    const std::optional<std::string_view> name = reader.bytes(static_cast<std::size_t>(name_length));
    if (!name) return std::nullopt;
    record.leftovers.push_back({static_cast<pid_t>(pid), std::string(*name)});
  }
  const std::optional<std::uint64_t> unowned = reader.number("unowned");
  if (!unowned) return std::nullopt;
  record.unowned_failures = *unowned;
  const std::optional<std::uint64_t> stderr_length = reader.number("stderr");
  if (!stderr_length) return std::nullopt;
  const std::optional<std::string_view> run_stderr = reader.bytes(static_cast<std::size_t>(*stderr_length));
  if (!run_stderr) return std::nullopt;
  // Copied, as are the names and the message, so the record can outlive `bytes`.
  record.run_stderr = std::string(*run_stderr);
  const std::optional<std::uint64_t> length = reader.number("message");
  if (!length) return std::nullopt;
  const std::optional<std::string_view> message = reader.bytes(static_cast<std::size_t>(*length));
  // A message cut short fails in bytes(), and anything behind it fails at_end().
  if (!message || !reader.at_end()) return std::nullopt;
  record.outcome.message = std::string(*message);
  return record;
}

}  // namespace gild
