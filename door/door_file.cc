/*
 * Turns a user's batch file into numbered record slots and builds the file's next content from
 * them. Reading fills a DoorFile; the GOTO and EXIT builders work from that value and the database
 * table and return whole text, so nothing reaches the disk until write_door_file is called. The
 * table serves both stages: it decides whether the GOTO line names an open door and which records
 * outlive a rewrite. Both builders leave out empty slots, so records close up and may stand in
 * lower slots at the next read.
 */
#include "door/door_file.h"

#include "common/text.h"

namespace quelvan::door {

namespace {

constexpr std::string_view echo_off = "@ECHO OFF";
constexpr std::string_view launch_arguments = " @%1 %2 %3 %4 %5 %6 %7 %8 %9";
constexpr std::string_view server_program = "QUELVAN";

// Column `first` (from 1) and the `count` characters from there.
std::string_view columns(std::string_view text, std::size_t first, std::size_t count) {
    return left(from_column(text, first), count);
}

// A record of a database that the table still offers. Such a record is
// written back wherever it stands; the slot ranges below bound only what is
// kept of the others.
bool is_live_record(std::string_view record, const std::vector<Database>& table) {
    const std::string key = db_key(record);
    for (const auto& database : table) {
        if (database_name(database) == key)
            return true;
    }
    return false;
}

// Words `first` to `last` (from 1) of the argument words, joined by single
// blanks; empty words add nothing.
std::string join_words(const std::array<std::string, 7>& args, std::size_t first,
                       std::size_t last) {
    // The words "A", "" and "B" give "A B". Both bounds must lie within 1 to 7, as the index is
    // not checked.
    std::string joined;
    for (std::size_t n = first; n <= last; ++n) {
        const std::string& word = args[n - 1];
        if (word.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += word;
    }
    return joined;
}

void add_line(std::string& text, std::string_view line) {
    text.append(line);
    text.append("\r\n");
}

}  // namespace

std::string door_file_path(std::string_view door_dir, std::string_view door_name) {
    // No separator is put in, so a non-empty `door_dir` has to end with its own.
    return std::string(door_dir) + std::string(door_name) + ".BAT";
}

DoorFile parse_door_file(const std::vector<std::string>& lines,
                         const std::vector<Database>& table) {
    DoorFile door;
    door.present = true;
    // Set before the lookup, so an empty file, or a GOTO line naming a database the table does not
    // hold, counts as no open door.
    door.open_door = std::string(no_door);
    if (lines.empty())
        return door;

    door.goto_line = lines[0];
    // "@GOTO " fills columns 1 to 6, so the name starts at column 7.
    const std::string named = db_key(columns(door.goto_line, 7, 4));
    for (const auto& database : table) {
        if (database_name(database) == named) {
            door.open_door = named;
            break;
        }
    }

    std::size_t filled = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == ':')
            break;
        if (filled < max_records) {
            // Empty lines use up a slot too, which keeps slots in step with the file: lines[i]
            // lands in slot i + 1.
            door.records[filled++] = line;
        } else {
            ++door.records_left_out;
        }
    }
    return door;
}

DoorFile read_door_file(FileSystem& files, std::string_view door_dir,
                        std::string_view door_name, const std::vector<Database>& table) {
    const std::string bare = std::string(door_name) + ".BAT";
    if (!files.exists(door_dir, bare))
        return DoorFile{};
    return parse_door_file(files.read_lines(door_file_path(door_dir, door_name)), table);
}

std::string used_field(float count) {
    // The cut keeps the leading digits, so 12345 becomes "1234". The fixed width holds the later
    // columns of a record in place.
    return pad_right(left(plain_decimal(count), 4), 4);
}

OpenedDoor open_door_text(const DoorFile& door, const std::vector<Database>& table,
                          std::size_t position, std::string_view word,
                          const std::array<std::string, 7>& args) {
    const Database& database = table[position - 1];
    const std::string key = db_key(word);
    // Record layout: name in columns 1 to 5, count in 6 to 9, a blank, last file in 11 to 24,
    // search words from 25. The column numbers below depend on these widths.
    const std::string name_field = pad_right(word, 5);

    OpenedDoor opened;
    std::array<std::string, max_records> records = door.records;
    std::size_t free_slot = max_records;  // none yet
    bool matched = false;
    for (std::size_t i = 0; i < max_records; ++i) {
        std::string& record = records[i];
        if (free_slot == max_records && record.empty())
            free_slot = i;
        // The loop does not stop at a match: duplicate records each get their own count raised,
        // and the reply shows that of the last one.
        if (db_key(record) != key)
            continue;
        const std::string last_file = pad_right(columns(record, 11, 14), 14);
        const float old_count = numeric_value(columns(record, 6, 4));
        // args[1] is argument word 2. Without it the old search words stay; with it words 2 to 7
        // replace them all.
        const std::string search = args[1].empty() ? std::string(from_column(record, 25))
                                                   : join_words(args, 2, 7);
        opened.use_count = used_field(old_count + 1);
        record = name_field + opened.use_count + " " + last_file + search;
        matched = true;
    }
    if (!matched) {
        opened.use_count = used_field(1);
        // With all 99 slots taken the new record has no place; the door
        // still opens.
        if (free_slot != max_records) {
            records[free_slot] = name_field + opened.use_count + " " +
                                 std::string(14, ' ') + join_words(args, 2, 5);
        }
    }

    // With 5 databases and position 2 this is 10: slots 2 to 10 are written back whatever they
    // hold, later ones only when live.
    const std::size_t kept_up_to = table.size() + 3 + position;
    std::string& text = opened.text;
    add_line(text, trim_right("@GOTO " + db_key(word)));
    for (std::size_t slot = 2; slot <= last_slot; ++slot) {
        const std::string& record = records[slot - 2];
        if (record.empty())
            continue;
        if (slot <= kept_up_to || is_live_record(record, table)) {
            add_line(text, trim_right(record));
        }
    }
    const std::string_view name = left(database.line, 4);
    // The GOTO line above jumps to this label, and its colon is where parse_door_file stops taking
    // records.
    add_line(text, ":" + std::string(name));
    add_line(text, echo_off);
    std::string launch = database.launch;
    if (contains(launch, server_program))
        launch += " !" + std::string(name);
    launch += launch_arguments;
    add_line(text, launch);
    add_line(text, "EXIT");
    return opened;
}

std::string closed_door_text(const DoorFile& door, const std::vector<Database>& table) {
    // One slot per database: with 5 databases, stale records stay in slots 2 to 6 only.
    const std::size_t kept_up_to = table.size() + 1;
    std::string text;
    add_line(text, "@GOTO NONE");
    for (std::size_t slot = 2; slot <= last_slot; ++slot) {
        const std::string& record = door.slot(slot);
        if (record.empty())
            continue;
        if (slot <= kept_up_to || is_live_record(record, table))
            add_line(text, record);
    }
    add_line(text, ":NONE");
    add_line(text, "@COPY VORLEN.TXT %1.OUT > Text.txt");
    text.append("@EXIT");  // the last bytes of the file: no line end
    return text;
}

void write_door_file(FileSystem& files, const std::string& path, std::string_view text) {
    auto out = files.open_output(path, WriteMode::Replace);
    out->write(text);
    out->close();
}

}  // namespace quelvan::door
