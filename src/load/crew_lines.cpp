#include "load/crew_lines.h"

#include <cerrno>
#include <unistd.h>

#include "load/load_numbers.h"
#include "support/json.h"

namespace lk::load {

namespace {

void key(std::string& out, const char* name, bool first = false)
{
    if (!first)
        out += ',';
    out += '"';
    out += name;
    out += "\":";
}

void append_failure(std::string& out, const WireFailure& x)
{
    out += '{';
    key(out, "k", true);
    append_json_string(out, x.k);
    if (x.c) {
        key(out, "c");
        append_load_unsigned(out, *x.c);
    }
    if (x.a) {
        key(out, "a");
        append_json_string(out, *x.a);
    }
    if (x.r) {
        key(out, "r");
        append_json_string(out, *x.r);
    }
    out += '}';
}

void append_error_sample(std::string& out, const ErrorSample& e)
{
    out += "{\"headers\":[";
    for (std::size_t i = 0; i < e.headers.size(); ++i) {
        out += i > 0 ? ",[" : "[";
        append_json_string(out, e.headers[i].first);
        out += ',';
        append_json_string(out, e.headers[i].second);
        out += ']';
    }
    out += ']';
    key(out, "body");
    append_json_string(out, e.body);
    out += '}';
}

void append_answer(std::string& out, const WireAnswer& a)
{
    out += '{';
    key(out, "s", true);
    append_load_unsigned(out, a.s);
    key(out, "ms");
    append_load_float(out, a.ms);
    key(out, "p");
    out += '[';
    for (std::size_t i = 0; i < a.p.size(); ++i) {
        if (i > 0)
            out += ',';
        append_load_float(out, a.p[i]);
    }
    out += ']';
    key(out, "n");
    append_load_unsigned(out, a.n);
    if (a.x) {
        key(out, "x");
        append_failure(out, *a.x);
        if (a.e) {
            key(out, "e");
            append_error_sample(out, *a.e);
        }
    }
    out += '}';
}

// ---- reading ----

const Json* member(const Json& object, const char* name)
{
    auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

bool read_unsigned(const Json* value, std::uint64_t& out, std::uint64_t largest = UINT64_MAX)
{
    if (!value || !value->is_number_unsigned())
        return false;
    out = value->get<std::uint64_t>();
    return out <= largest;
}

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

bool read_failure(const Json& object, WireFailure& x)
{
    if (!object.is_object() || !read_text(member(object, "k"), x.k))
        return false;
    if (const Json* c = member(object, "c")) {
        std::uint64_t check = 0;
        if (!read_unsigned(c, check))
            return false;
        x.c = check;
    }
    return read_optional_text(object, "a", x.a) && read_optional_text(object, "r", x.r);
}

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
    if (!read_unsigned(member(object, "s"), status, UINT32_MAX) || !read_float(member(object, "ms"), a.ms) || !p ||
        !p->is_array() || p->size() != 5 || !read_unsigned(member(object, "n"), a.n))
        return false;
    a.s = static_cast<std::uint32_t>(status);
    for (std::size_t i = 0; i < 5; ++i)
        if (!read_float(&(*p)[i], a.p[i]))
            return false;
    if (const Json* x = member(object, "x"))
        if (!read_failure(*x, a.x.emplace()))
            return false;
    if (const Json* e = member(object, "e"))
        if (!read_error_sample(*e, a.e.emplace()))
            return false;
    return true;
}

std::optional<CrewSays> read_sample(const Json& object)
{
    auto sample = std::make_unique<WireSample>();
    if (!object.is_object() || !read_unsigned(member(object, "r"), sample->r) ||
        !read_float(member(object, "at"), sample->at))
        return std::nullopt;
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

std::optional<CrewSays> read_end(const Json& object)
{
    CrewEnd end;
    if (!object.is_object() || !read_text(member(object, "reason"), end.reason) ||
        !read_optional_text(object, "message", end.message))
        return std::nullopt;
    return CrewSays {std::move(end)};
}

} // namespace

void append_sample_json(std::string& out, const WireSample& sample)
{
    out += '{';
    key(out, "r", true);
    append_load_unsigned(out, sample.r);
    key(out, "at");
    append_load_float(out, sample.at);
    if (sample.late != 0) {
        key(out, "late");
        append_load_float(out, sample.late);
    }
    if (sample.a) {
        key(out, "a");
        append_answer(out, *sample.a);
    } else if (sample.f) {
        key(out, "f");
        out += '[';
        append_json_string(out, sample.f->first);
        out += ',';
        append_json_string(out, sample.f->second);
        out += ']';
    }
    out += '}';
}

std::string crew_line(const CrewSays& says)
{
    std::string out;
    if (std::holds_alternative<CrewReady>(says))
        return "\"R\"";
    if (const auto* sample = std::get_if<std::unique_ptr<WireSample>>(&says)) {
        out = "{\"S\":";
        append_sample_json(out, **sample);
    } else if (const auto* t = std::get_if<CrewTelemetry>(&says)) {
        out = "{\"T\":{\"users\":";
        append_load_unsigned(out, t->users);
        key(out, "dropped");
        append_load_unsigned(out, t->dropped);
        key(out, "cpu");
        append_load_float(out, t->cpu);
        key(out, "memory");
        append_load_unsigned(out, t->memory);
        out += '}';
    } else {
        const auto& end = std::get<CrewEnd>(says);
        out = "{\"E\":{\"reason\":";
        append_json_string(out, end.reason);
        key(out, "message");
        if (end.message)
            append_json_string(out, *end.message);
        else
            out += "null";
        out += '}';
    }
    out += '}';
    return out;
}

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
    if (m_buffer.size() + line.size() > buffer_size) {
        write_out(m_buffer);
        m_buffer.clear();
    }
    if (line.size() > buffer_size)
        write_out(line);
    else
        m_buffer += line;
}

void CrewLineWriter::flush()
{
    write_out(m_buffer);
    m_buffer.clear();
    m_last_flush = Clock::now();
}

} // namespace lk::load
