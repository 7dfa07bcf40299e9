/*
 * Turns crew messages into single lines of compact JSON and back. crew_line nests LoadJsonObject
 * writers over one output string, and CrewLineWriter gathers such lines and passes them to a file
 * descriptor. decode_crew_line goes the other way: it parses a line, picks a reader by the
 * object's single key and gives none as soon as a required member is absent or has the wrong type.
 * Writers and readers agree only through their key names, so a change to a key or to what is
 * optional has to be made on both sides.
 */
#include "load/crew_lines.h"

#include <cerrno>
#include <unistd.h>

#include "load/load_json_object.h"
#include "support/json.h"

namespace lk::load {

namespace {

void append_failure(std::string& out, const WireFailure& x)
{
    LoadJsonObject(out)
        .field("k", x.k)
        .optional_field("c", x.c)
        .optional_field("a", x.a)
        .optional_field("r", x.r)
        .close();
}

void append_answer(std::string& out, const WireAnswer& a)
{
    LoadJsonObject object(out);
    object.field("s", a.s).field("ms", a.ms);
    append_load_floats(object.key("p"), a.p);
    object.field("n", a.n);
    // The error sample travels only beside a failure: with x empty, e is not written even when it
    // is set.
    if (a.x) {
        append_failure(object.key("x"), *a.x);
        if (a.e)
            append_error_sample_json(object.key("e"), *a.e);
    }
    object.close();
}

// ---- reading ----

const Json* member(const Json& object, const char* name)
{
    // Null counts as absent, so readers of optional members need one test for both. The pointer
    // leads into the parsed document and is good only as long as that lives.
    auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Negative and fractional numbers are refused, not converted. The value is stored before the range
// check, so out must not be used after false.
bool read_unsigned(const Json* value, std::uint64_t& out, std::uint64_t largest = UINT64_MAX)
{
    if (!value || !value->is_number_unsigned())
        return false;
    out = value->get<std::uint64_t>();
    return out <= largest;
}

// Whole numbers are accepted too, so an "at" of 12 reads as 12.0.
bool read_float(const Json* value, double& out)
{
    if (!value || !value->is_number())
        return false;
    out = value->get<double>();
    return true;
}

bool read_text(const Json* value, std::string& out)
{
    if (!value || !value->is_string())
        return false;
    out = value->get<std::string>();
    return true;
}

// An optional text: absent or null is none; another type refuses the line.
bool read_optional_text(const Json& object, const char* name, std::optional<std::string>& out)
{
    const Json* value = member(object, name);
    if (!value)
        return true;
    std::string text;
    if (!read_text(value, text))
        return false;
    out = std::move(text);
    return true;
}

bool read_text_pair(const Json& value, std::pair<std::string, std::string>& out)
{
    return value.is_array() && value.size() == 2 && read_text(&value[0], out.first) && read_text(&value[1], out.second);
}

// On false, x may be half filled; the callers then give up the whole line, so the partial value
// goes no further.
bool read_failure(const Json& object, WireFailure& x)
{
    if (!object.is_object() || !read_text(member(object, "k"), x.k))
        return false;
    // Absent or null leaves x.c empty, but a value of another type refuses the failure as a whole.
    if (const Json* c = member(object, "c")) {
        std::uint64_t check = 0;
        if (!read_unsigned(c, check))
            return false;
        x.c = check;
    }
    return read_optional_text(object, "a", x.a) && read_optional_text(object, "r", x.r);
}

// Both headers and body are required, though headers may be an empty array. A value that is not an
// object leaves headers null and fails before body is looked up.
bool read_error_sample(const Json& object, ErrorSample& e)
{
    const Json* headers = object.is_object() ? member(object, "headers") : nullptr;
    if (!headers || !headers->is_array() || !read_text(member(object, "body"), e.body))
        return false;
    for (const auto& header : *headers) {
        std::pair<std::string, std::string> pair;
        if (!read_text_pair(header, pair))
            return false;
        e.headers.push_back(std::move(pair));
    }
    return true;
}

bool read_answer(const Json& object, WireAnswer& a)
{
    std::uint64_t status = 0;
    const Json* p = object.is_object() ? member(object, "p") : nullptr;
    // The status is limited to 32 bits here, so the cast below cannot cut it: 4294967296 is
    // refused. The array must hold exactly five numbers, which keeps the loop's indexes in range.
    if (!read_unsigned(member(object, "s"), status, UINT32_MAX) || !read_float(member(object, "ms"), a.ms) || !p ||
        !p->is_array() || p->size() != 5 || !read_unsigned(member(object, "n"), a.n))
        return false;
    a.s = static_cast<std::uint32_t>(status);
    for (std::size_t i = 0; i < 5; ++i)
        if (!read_float(&(*p)[i], a.p[i]))
            return false;
    // emplace creates the failure first and fills it in place, so after a refusal the answer holds
    // a partial x and has to be dropped.
    if (const Json* x = member(object, "x"))
        if (!read_failure(*x, a.x.emplace()))
            return false;
    if (const Json* e = member(object, "e"))
        if (!read_error_sample(*e, a.e.emplace()))
            return false;
    return true;
}

// Only r and at are required. A line with both a and f decodes with both set; choosing between
// them is left to the receiver.
std::optional<CrewSays> read_sample(const Json& object)
{
    auto sample = std::make_unique<WireSample>();
    if (!object.is_object() || !read_unsigned(member(object, "r"), sample->r) ||
        !read_float(member(object, "at"), sample->at))
        return std::nullopt;
    // append_sample_json leaves late out when it is zero, so a missing member is normal and keeps
    // the sample's initial value.
    if (const Json* late = member(object, "late"); late && !read_float(late, sample->late))
        return std::nullopt;
    if (const Json* a = member(object, "a"))
        if (!read_answer(*a, sample->a.emplace()))
            return std::nullopt;
    if (const Json* f = member(object, "f")) {
        std::pair<std::string, std::string> failure;
        if (!read_text_pair(*f, failure))
            return std::nullopt;
        sample->f = std::move(failure);
    }
    return CrewSays {std::move(sample)};
}

std::optional<CrewSays> read_telemetry(const Json& object)
{
    CrewTelemetry t;
    if (!object.is_object() || !read_unsigned(member(object, "users"), t.users) ||
        !read_unsigned(member(object, "dropped"), t.dropped) || !read_float(member(object, "cpu"), t.cpu) ||
        !read_unsigned(member(object, "memory"), t.memory))
        return std::nullopt;
    return CrewSays {t};
}

// A null message reads as none, which matches the explicit null that crew_line writes.
std::optional<CrewSays> read_end(const Json& object)
{
    CrewEnd end;
    if (!object.is_object() || !read_text(member(object, "reason"), end.reason) ||
        !read_optional_text(object, "message", end.message))
        return std::nullopt;
    return CrewSays {std::move(end)};
}

} // namespace

// An answer takes precedence over a failure pair: with both set, f is not written.
void append_sample_json(std::string& out, const WireSample& sample)
{
    LoadJsonObject object(out);
    object.field("r", sample.r).field("at", sample.at);
    if (sample.late != 0)
        object.field("late", sample.late);
    if (sample.a)
        append_answer(object.key("a"), *sample.a);
    else if (sample.f)
        append_text_pair(object.key("f"), *sample.f);
    object.close();
}

void append_error_sample_json(std::string& out, const ErrorSample& sample)
{
    LoadJsonObject object(out);
    // key returns the string its value is to be appended to, so the array is built by hand inside
    // the open object. It must be complete before the next field is added.
    std::string& headers = object.key("headers");
    headers += '[';
    for (std::size_t i = 0; i < sample.headers.size(); ++i) {
        if (i > 0)
            headers += ',';
        append_text_pair(headers, sample.headers[i]);
    }
    headers += ']';
    object.field("body", sample.body).close();
}

// A sample is reached through its unique_ptr, which must not be null. An end with reason "done"
// and no message becomes {"E":{"reason":"done","message":null}}. Inner objects are closed before
// the outer one because they all append to the same string.
std::string crew_line(const CrewSays& says)
{
    if (std::holds_alternative<CrewReady>(says))
        return "\"R\"";
    std::string out;
    LoadJsonObject line(out);
    if (const auto* sample = std::get_if<std::unique_ptr<WireSample>>(&says)) {
        append_sample_json(line.key("S"), **sample);
    } else if (const auto* t = std::get_if<CrewTelemetry>(&says)) {
        LoadJsonObject(line.key("T"))
            .field("users", t->users)
            .field("dropped", t->dropped)
            .field("cpu", t->cpu)
            .field("memory", t->memory)
            .close();
    } else {
        // Three of the four alternatives are ruled out by now. A new kind added to CrewSays
        // without its own branch would reach this std::get and throw.
        const auto& end = std::get<CrewEnd>(says);
        LoadJsonObject body(line.key("E"));
        body.field("reason", end.reason);
        if (end.message)
            body.field("message", *end.message);
        else
            body.key("message") += "null";
        body.close();
    }
    line.close();
    return out;
}

// Ready is accepted both as the plain string "R" and as {"R":null}. Other messages must be an
// object with exactly one key, so {"S":{},"T":{}} gives none, as does an unknown key.
std::optional<CrewSays> decode_crew_line(std::string_view line)
{
    auto parsed = parse_json(line);
    if (parsed.is_error())
        return std::nullopt;
    const Json& value = parsed.value();
    if (value.is_string())
        return value.get<std::string>() == "R" ? std::optional<CrewSays>(CrewReady {}) : std::nullopt;
    if (!value.is_object() || value.size() != 1)
        return std::nullopt;
    auto only = value.begin();
    const std::string& name = only.key();
    const Json& body = only.value();
    if (name == "R" && body.is_null())
        return CrewSays {CrewReady {}};
    if (name == "S")
        return read_sample(body);
    if (name == "T")
        return read_telemetry(body);
    if (name == "E")
        return read_end(body);
    return std::nullopt;
}

// A write may take only part of the bytes: if 60 of 100 go out, the next pass offers the remaining
// 40. An interrupted call is repeated; another error, or a result of zero, ends the loop with the
// rest unwritten and is not reported.
void CrewLineWriter::write_out(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t wrote = ::write(m_fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

void CrewLineWriter::write(const CrewSays& says)
{
    std::string line = crew_line(says);
    line += '\n';
    // With 65,000 bytes buffered, a line of 600 would make 65,600, more than 65,536, so the buffer
    // goes out first and the line starts a new one.
    if (m_buffer.size() + line.size() > buffer_size) {
        write_out(m_buffer);
        m_buffer.clear();
    }
    // A line larger than the whole buffer is written directly. Order is kept because the check
    // above has just emptied the buffer in that case.
    if (line.size() > buffer_size)
        write_out(line);
    else
        m_buffer += line;
}

// The time is taken even when nothing was buffered, so last_flush tells when a flush was last
// tried. Writes forced by a full buffer do not change it.
void CrewLineWriter::flush()
{
    write_out(m_buffer);
    m_buffer.clear();
    m_last_flush = Clock::now();
}

} // namespace lk::load
