/*
 * Turns the backup records into JSON and back, with one table per record that ties each member to
 * its key. Writing goes through write_json_value and pretty_json; reading goes through read_entry,
 * which parses the text and then fills the record. Both directions use the same tables, so a key
 * cannot be written under one name and read under another.
 */
#include "backup/backup_records.h"

#include <array>

namespace lk::backup {

namespace {

// An entry's record from its text, read by the strict reader first: a key twice
// anywhere, or an array in place of the object, makes it unreadable.
template <typename Record>
std::optional<Record> read_entry(std::string_view text)
{
    // Syntax is settled first and the record's shape second. Both failures end as an empty
    // optional, so a caller learns that the entry is unusable but not why.
    auto parsed = parse_json(text);
    if (parsed.is_error())
        return std::nullopt;
    auto record = read_json_value<Record>(parsed.value());
    if (record.is_error())
        return std::nullopt;
    return record.release_value();
}

} // namespace

Json manifest_json(const Manifest& manifest) { return write_json_value(manifest); }

Json sealed_json(const Sealed& sealed) { return write_json_value(sealed); }

Json backup_info_json(const BackupInfo& info) { return write_json_value(info); }

std::string pretty_json(const Json& value) { return value.dump(2); }

std::optional<Manifest> read_manifest(std::string_view text) { return read_entry<Manifest>(text); }

std::optional<Sealed> read_sealed(std::string_view text) { return read_entry<Sealed>(text); }

} // namespace lk::backup

namespace lk {

namespace {

using namespace backup;

// These keys are part of the archive format. Since each is required, renaming one or adding
// another makes existing archives unreadable to read_manifest.
constexpr std::array counts_fields {
    json_field<&Counts::collections>("collections", JsonPresence::Required),
    json_field<&Counts::requests>("requests", JsonPresence::Required),
    json_field<&Counts::environments>("environments", JsonPresence::Required),
    json_field<&Counts::history>("history", JsonPresence::Required),
    json_field<&Counts::cookies>("cookies", JsonPresence::Required),
};

// The member created_at is stored as "createdAt"; make_backup fills it with Unix milliseconds. The
// counts are a nested object, read through the codec of Counts.
constexpr std::array manifest_fields {
    json_field<&Manifest::app>("app", JsonPresence::Required),
    json_field<&Manifest::version>("version", JsonPresence::Required),
    json_field<&Manifest::schema>("schema", JsonPresence::Required),
    json_field<&Manifest::created_at>("createdAt", JsonPresence::Required),
    json_field<&Manifest::vault>("vault", JsonPresence::Required),
    json_field<&Manifest::counts>("counts", JsonPresence::Required),
};

// The algorithm names and the round count travel with the data, so open_sealed_vault can derive
// the key from the record and the password alone.
constexpr std::array sealed_fields {
    json_field<&Sealed::kdf>("kdf", JsonPresence::Required),
    json_field<&Sealed::rounds>("rounds", JsonPresence::Required),
    json_field<&Sealed::salt>("salt", JsonPresence::Required),
    json_field<&Sealed::cipher>("cipher", JsonPresence::Required),
    json_field<&Sealed::nonce>("nonce", JsonPresence::Required),
    json_field<&Sealed::data>("data", JsonPresence::Required),
};

constexpr std::array backup_info_fields {
    json_field<&BackupInfo::path>("path", JsonPresence::Required),
    json_field<&BackupInfo::size>("size", JsonPresence::Required),
    json_field<&BackupInfo::manifest>("manifest", JsonPresence::Required),
};

} // namespace

// The header declares these codecs in namespace lk, outside lk::backup, so their definitions have
// to stand here too.
LK_JSON_RECORD_CODEC(Counts, "struct Counts", counts_fields)
LK_JSON_RECORD_CODEC(Manifest, "struct Manifest", manifest_fields)
LK_JSON_RECORD_CODEC(Sealed, "struct Sealed", sealed_fields)
LK_JSON_RECORD_CODEC(BackupInfo, "struct BackupInfo", backup_info_fields)

} // namespace lk
