/*
 * Reads a user's batch file into record slots, holding a bounded part of it, and builds the new
 * text for GOTO and EXIT together with the number of records lost. Both ways of reading feed one
 * builder line by line until it answers false. Both rewrites leave the choice of records to
 * kept_slots, giving it the slot range of their command. The lines the builder only counts come
 * back in two places: overfull() tells GOTO that the rewrite may free a place, and the dropped
 * counts include those that were not empty.
 */
#include "door/door_slots.h"

#include "common/text.h"
#include "formats/line_reading.h"

namespace quelvan::door {

namespace {

using formats::OfferedDatabase;

// A record of a database that the table still offers.
bool is_live_record(std::string_view record, const std::vector<OfferedDatabase>& table) {
    for (const auto& database : table) {
        if (formats::is_record_of(record, formats::database_name(database)))
            return true;
    }
    return false;
}

void add_line(std::string& text, std::string_view line) {
    text.append(line);
    text.append("\r\n");
}

// The records to write back, in slot order: every live record, and the
// stale ones in slots up to `kept_up_to`; then, while more than 99 remain,
// the last stale record goes. `fixed` marks records that stay whatever
// they are (the record GOTO adds).
std::vector<std::size_t> kept_slots(const std::vector<std::string>& records,
                                    const std::vector<OfferedDatabase>& table,
                                    std::size_t kept_up_to, std::size_t fixed) {
    std::vector<std::size_t> kept;
    std::size_t stale = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].empty())
            continue;
        // Counting the fixed record as live keeps it out of `stale`. A caller without such a
        // record passes an index past the end.
        const bool live = i == fixed || is_live_record(records[i], table);
        // Index 0 is slot 2, hence the 2 added.
        if (live || i + 2 <= kept_up_to) {
            kept.push_back(i);
            stale += live ? 0 : 1;
        }
    }
    // Walks from the end, so an erase does not move the entries still to be visited. With 101 kept
    // and stale ones at positions 30, 60 and 90, those at 90 and 60 go and 30 stays. If the live
    // records alone exceed 99, all of them remain.
    for (std::size_t at = kept.size();
         kept.size() > max_records && stale > 0 && at > 0;) {
        --at;
        const std::size_t i = kept[at];
        if (i != fixed && !is_live_record(records[i], table)) {
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(at));
            --stale;
        }
    }
    return kept;
}

std::size_t filled(const std::vector<std::string>& records) {
    std::size_t count = 0;
    for (const auto& record : records)
        count += record.empty() ? 0 : 1;
    return count;
}

}  // namespace

const std::string& DoorFile::slot(std::size_t number) const {
    // Static, so that the reference returned for a slot without a line stays valid after the call.
    static const std::string none;
    return number >= 2 && number - 2 < records.size() ? records[number - 2] : none;
}

namespace {

// Builds a DoorFile from the file's lines as they come; false once the
// record lines have ended. With `bounded`, holds only what read_door_file
// says it holds.
class DoorFileBuilder {
  public:
    DoorFileBuilder(const std::vector<OfferedDatabase>& table, bool bounded)
        : table_(table), bounded_(bounded) {
        door_.present = true;
        // The starting value also covers an existing file without lines: it is present, with no
        // door open.
        door_.open_door = std::string(formats::kNoDoor);
    }

    bool line(std::string_view text) {
        // The first line is taken as slot 1 whatever it holds, even if it begins with a colon.
        if (first_) {
            first_ = false;
            door_.goto_line = std::string(text);
            const std::string named = formats::goto_column_name(door_.goto_line);
            for (const auto& database : table_) {
                if (formats::database_name(database) == named) {
                    door_.open_door = named;
                    break;
                }
            }
            return true;
        }
        if (!text.empty() && text.front() == ':')
            return false;
        // Within the bound each line is held, empty ones included, so that index and slot number
        // agree with the file.
        if (!bounded_ || door_.records.size() < max_records) {
            door_.records.emplace_back(text);
            return true;
        }
        // Past slot 100 the held lines close up, so their index no longer tells their place in the
        // file. At most 99 + 99 + 1 = 199 record lines are held.
        const bool live = is_live_record(text, table_);
        if (live && live_past_ < max_records) {
            door_.records.emplace_back(text);
            ++live_past_;
        } else if (!live && !free_past_) {
            door_.records.emplace_back(text);
            free_past_ = true;
        } else {
            // Two counts for two uses: overfull() needs every line, the dropped count only those
            // with a record in them.
            ++door_.unheld_lines;
            door_.unheld_records += text.empty() ? 0 : 1;
        }
        return true;
    }

    // Moves the result out, so the builder is spent after this call.
    DoorFile finish() { return std::move(door_); }

  private:
    // Held by reference: the table must outlive the builder.
    const std::vector<OfferedDatabase>& table_;
    const bool bounded_;
    DoorFile door_;
    bool first_ = true;
    std::size_t live_past_ = 0;  // live records held past slot 100
    bool free_past_ = false;     // the first other line past slot 100 is held
};

}  // namespace

DoorFile parse_door_file(const std::vector<std::string>& lines,
                         const std::vector<OfferedDatabase>& table) {
    DoorFileBuilder builder(table, false);
    for (const auto& line : lines) {
        if (!builder.line(line))
            break;
    }
    return builder.finish();
}

DoorFile read_door_file(FileSystem& files, std::string_view door_dir,
                        std::string_view door_name,
                        const std::vector<OfferedDatabase>& table) {
    auto in = files.open_existing(door_dir, formats::door_file_name(door_name));
    return read_door_file(in.get(), table);
}

DoorFile read_door_file(InputFile* in, const std::vector<OfferedDatabase>& table) {
    // An absent file leaves `open_door` empty, unlike a closed door, which reads "NONE".
    if (!in)
        return DoorFile{};
    DoorFileBuilder builder(table, true);
    formats::read_lines_until(*in,
                              [&](std::string_view line) { return builder.line(line); });
    return builder.finish();
}

OpenedDoor open_door_text(const DoorFile& door, const std::vector<OfferedDatabase>& table,
                          std::size_t position, std::string_view word,
                          const std::array<std::string, 7>& args) {
    const OfferedDatabase& database = table[position - 1];
    const std::string key = db_key(word);
    const std::size_t kept_up_to = table.size() + 3 + position;

    OpenedDoor opened;
    // A copy, because the count of dropped records below needs the old ones unchanged.
    std::vector<std::string> records = door.records;
    bool matched = false;
    // Every record of the database is updated, and the reply shows the count of the last. The old
    // columns are read before the assignment replaces the record.
    for (std::string& record : records) {
        if (!formats::is_record_of(record, key))
            continue;
        const float old_count = numeric_value(formats::use_count_columns(record));
        const std::string search = args[1].empty()
                                       ? std::string(formats::search_columns(record))
                                       : join_words(args.data() + 1, 6);
        opened.use_count = formats::used_field(old_count + 1);
        record = formats::record_line(word, opened.use_count,
                                      formats::last_file_columns(record), search);
        matched = true;
    }

    // Lies past every index, so kept_slots and the count below both read it as no added record.
    std::size_t added = records.size() + max_records;  // none
    if (!matched) {
        opened.use_count = formats::used_field(1);
        // The first free slot of 2 to 100: an empty one, or the one after
        // the last record. With all 99 taken the new record has no place
        // (the door still opens), unless the file holds more records than
        // the rewrite keeps: then it takes the first slot whose stale record
        // goes, so that the stale records, not the new one, are dropped.
        std::size_t slot = max_records;
        for (std::size_t i = 0; i < max_records; ++i) {
            // With 12 records and no empty one among them, index 12 is chosen, which is slot 14.
            if (i >= records.size() || records[i].empty()) {
                slot = i;
                break;
            }
        }
        if (slot == max_records && door.overfull()) {
            // A trial without the new record: fewer than 99 kept means that the rewrite has room
            // for one more.
            const std::vector<std::size_t> kept =
                kept_slots(records, table, kept_up_to, records.size());
            if (kept.size() < max_records) {
                for (std::size_t i = 0; i < records.size(); ++i) {
                    // This line would not be written back anyway, so taking its place costs no
                    // further record. With 4 databases and position 1 the range ends at slot 8,
                    // and the search starts at slot 9.
                    if (i + 2 > kept_up_to && !is_live_record(records[i], table)) {
                        slot = i;
                        break;
                    }
                }
            }
        }
        if (slot != max_records) {
            if (slot >= records.size())
                records.resize(slot + 1);
            // A new record has no last file yet and takes words 2 to 5, where an update takes
            // words 2 to 7.
            records[slot] = formats::record_line(word, opened.use_count, "",
                                                 join_words(args.data() + 1, 4));
            // Passed to kept_slots as the fixed record, so the new one is not removed to get down
            // to 99.
            added = slot;
        }
    }

    const std::vector<std::size_t> kept = kept_slots(records, table, kept_up_to, added);
    std::string& text = opened.text;
    add_line(text, formats::goto_line(key));
    for (std::size_t i : kept)
        add_line(text, trim_right(records[i]));
    // The added record did not come from the old file and must not hide a loss. With 100 filled
    // records held, 20 unheld and 99 kept including the new one, 120 - 98 = 22 were dropped.
    const std::size_t written_from_file = kept.size() - (added < records.size() ? 1 : 0);
    opened.dropped = filled(door.records) + door.unheld_records - written_from_file;

    const std::string_view name = formats::section_label(database);
    for (const auto& line : formats::door_section(name, database.launch))
        add_line(text, line);
    return opened;
}

ClosedDoor closed_door_text(const DoorFile& door,
                            const std::vector<OfferedDatabase>& table) {
    const std::size_t kept_up_to = table.size() + 1;
    // The index past the end means that no record is fixed, as EXIT adds none.
    const std::vector<std::size_t> kept =
        kept_slots(door.records, table, kept_up_to, door.records.size());
    ClosedDoor closed;
    add_line(closed.text, formats::goto_line(formats::kNoDoor));
    // Written as read, without the trimming that GOTO does.
    for (std::size_t i : kept)
        add_line(closed.text, door.records[i]);
    closed.text += formats::no_door_section_text();
    closed.dropped = filled(door.records) + door.unheld_records - kept.size();
    return closed;
}

}  // namespace quelvan::door
