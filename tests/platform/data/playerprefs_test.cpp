#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/data/resources.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/cockpit-prefs-XXXXXX";
        _dir = mkdtemp(tmpl);
        ASSERT_TRUE(PlayerPrefs::Open(_dir));
    }
    void TearDown() override {
        // Closed first, so that the folder is not deleted under an open database.
        PlayerPrefs::Close();
        fs::remove_all(_dir);
    }
    fs::path _dir;
};

TEST_F(PrefsTest, TypedValuesRoundTripAndSurviveReopening) {
    // The explicit length keeps the embedded zero byte: 3 + 1 + 5 characters and the two bytes of
    // the accented letter make 11.
    const std::string odd = std::string("nul\0byte \xc3\xa9", 11);
    PlayerPrefs::SetInt("LEVEL1", 4);
    // The smallest int, written as a subtraction because 2147483648 is no int literal that could
    // be negated.
    PlayerPrefs::SetInt("NEG", -2147483647 - 1);
    PlayerPrefs::SetFloat("SKILLUNLOCK1", 0.1f);
    PlayerPrefs::SetString("PSEUDO1", odd);
    PlayerPrefs::SetString("EMPTY", "");
    // Keys are data, never SQL.
    const std::string sqlKey = "x'); DROP TABLE prefs; --\"";
    PlayerPrefs::SetInt(sqlKey, 9);

    // The first pass reads what was just set, the second reads the same values after a close and
    // reopen, so those must have come from the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "written" : "reopened");
        EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 4);
        EXPECT_EQ(PlayerPrefs::GetInt("NEG"), -2147483647 - 1);
        // Exact equality on purpose: a float has to survive storage without losing a bit.
        EXPECT_EQ(PlayerPrefs::GetFloat("SKILLUNLOCK1"), 0.1f);
        EXPECT_EQ(PlayerPrefs::GetString("PSEUDO1", "Player"), odd);
        EXPECT_TRUE(PlayerPrefs::HasKey("EMPTY"));
        EXPECT_EQ(PlayerPrefs::GetString("EMPTY", "d"), "");
        EXPECT_EQ(PlayerPrefs::GetInt(sqlKey), 9);
        // If the quote inside sqlKey ended the string, the stored key would be this bare x.
        EXPECT_FALSE(PlayerPrefs::HasKey("x"));
        // Absent keys and keys of another kind read as the default.
        EXPECT_EQ(PlayerPrefs::GetInt("ABSENT", 7), 7);
        EXPECT_EQ(PlayerPrefs::GetString("ABSENT", "dflt"), "dflt");
        // Kinds are not converted: an int of 4 asked for as a float gives the default 2.5, not
        // 4.0.
        EXPECT_EQ(PlayerPrefs::GetFloat("LEVEL1", 2.5f), 2.5f);
        EXPECT_EQ(PlayerPrefs::GetInt("SKILLUNLOCK1", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("LEVEL1", "s"), "s");
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(_dir));
    }

    // The last write decides the kind.
    PlayerPrefs::SetString("LEVEL1", "five");
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetString("LEVEL1"), "five");

    std::vector<std::string> keys;
    for (const PrefEntry& e : PlayerPrefs::Entries()) keys.push_back(e.key);
    // Entries come sorted by key in byte order, which puts the lower-case x of sqlKey after the
    // capitals.
    EXPECT_EQ(keys, (std::vector<std::string>{"EMPTY", "LEVEL1", "NEG", "PSEUDO1", "SKILLUNLOCK1", sqlKey}));
    Json dump = PlayerPrefs::ToJson();
    EXPECT_EQ(dump["LEVEL1"], Json::parse(R"({"type": "string", "value": "five"})"));
    // Dumped as the short 0.1, not as the longer digits the float has when widened to a double.
    EXPECT_EQ(dump["SKILLUNLOCK1"].dump(), R"({"type":"float","value":0.1})");
    EXPECT_EQ(dump[sqlKey]["value"], 9);

    PlayerPrefs::DeleteKey("NEG");
    // Deleting an absent key does nothing, so the six entries drop to five.
    PlayerPrefs::DeleteKey("NOT-THERE");
    EXPECT_FALSE(PlayerPrefs::HasKey("NEG"));
    EXPECT_EQ(PlayerPrefs::GetInt("NEG", 3), 3);
    EXPECT_EQ(PlayerPrefs::Entries().size(), 5u);
    PlayerPrefs::Save();
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(PlayerPrefs::Entries().empty());
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(_dir));
    EXPECT_FALSE(PlayerPrefs::HasKey("LEVEL1"));
}

TEST_F(PrefsTest, AWriterKilledMidRunLosesNoCommittedWrite) {
    // Closed before the fork because an SQLite connection must not be carried into a child
    // process.
    PlayerPrefs::Close();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The writer: one acknowledgement byte after each write returns.
        close(fds[0]);
        PlayerPrefs::Open(_dir);
        for (int i = 0;; ++i) {
            PlayerPrefs::SetInt("K" + std::to_string(i), i * 3);
            char c = 1;
            // Leaves with _exit, so the child does not go on into the test's TearDown and delete
            // the folder the parent still needs.
            if (write(fds[1], &c, 1) != 1) _exit(1);
        }
    }
    // The parent must drop its own writing end, or the draining loop below would never see the end
    // of the pipe and would hang.
    close(fds[1]);
    int acked = 0;
    char buf[256];
    while (acked < 400) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        acked += int(n);
    }
    // SIGKILL cannot be caught, so the writer gets no chance to close or flush anything.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Bytes still in the pipe also stand for writes that had returned, so they are counted before
    // checking.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) acked += int(n);
    close(fds[0]);
    ASSERT_GE(acked, 400);

    ASSERT_TRUE(PlayerPrefs::Open(_dir));
    int lost = 0;
    // Checks acknowledged keys only. One further write may have landed without its byte, and it
    // counts neither way. The default of -1 can't pass for a stored value, as i * 3 is never
    // negative.
    for (int i = 0; i < acked; ++i)
        if (PlayerPrefs::GetInt("K" + std::to_string(i), -1) != i * 3) ++lost;
    EXPECT_EQ(lost, 0) << "of " << acked << " acknowledged writes";
}

TEST_F(PrefsTest, ADamagedFileIsKeptAsideAndTheStoreStartsOnDefaults) {
    PlayerPrefs::SetInt("LEVEL1", 8);
    PlayerPrefs::Close();
    // Takes away the log and its index, so the garbage written next is all the store finds.
    // Removing a file that isn't there is no error.
    fs::remove(_dir / "prefs.db-wal");
    fs::remove(_dir / "prefs.db-shm");
    std::string garbage(4096, '\0');
    // A fixed pattern, the same on each run. Its first byte is 13, so it cannot be taken for the
    // header of an SQLite file.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 251);
    std::ofstream(_dir / "prefs.db", std::ios::binary | std::ios::trunc) << garbage;

    LogCapture log;
    // Opening still succeeds, because a fresh file takes the place of the damaged one.
    EXPECT_TRUE(PlayerPrefs::Open(_dir));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].category, "data");
    EXPECT_NE(log.lines()[0].message.find("damaged"), std::string::npos) << log.lines()[0].message;
    EXPECT_NE(log.lines()[0].message.find("prefs.db.damaged-"), std::string::npos);

    std::vector<fs::path> aside;
    // Matches the name by its prefix, since the rest of it is chosen by the store.
    for (auto& e : fs::directory_iterator(_dir))
        if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(aside[0], kept));
    EXPECT_EQ(kept, garbage);

    EXPECT_FALSE(PlayerPrefs::inMemory());
    // The default, not the 8 saved earlier: nothing is salvaged from the damaged file.
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 1);
    PlayerPrefs::SetInt("LEVEL1", 2);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(_dir));
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 2);
    // Still the one line from the first opening, so the replacement file opened without complaint.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PrefsTest, NoUsableFolderMeansAnInMemoryStore) {
    PlayerPrefs::Close();
    std::ofstream(_dir / "file") << "x";
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Open(_dir / "file" / "sub"));  // a folder cannot be made under a file
    EXPECT_EQ(log.Count("in memory only", LogLevel::Error), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(PlayerPrefs::inMemory());
    PlayerPrefs::SetString("PSEUDO1", "Ann");
    EXPECT_EQ(PlayerPrefs::GetString("PSEUDO1"), "Ann");
}

// Every file in `dir` by name, with its size and a hash of its bytes: what "left untouched" is checked
// against. The shared-memory index and an empty log are SQLite's own traces of reading and hold no data.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name == "prefs.db-shm" || (name == "prefs.db-wal" && e.is_regular_file() && e.file_size() == 0))
            continue;
        std::string bytes;
        if (e.is_regular_file()) ReadWholeFile(e.path(), bytes);
        // Folders are listed too, so an obstructing folder that was removed or replaced would show
        // as a difference. The hash needs to agree only within one run, since both snapshots are
        // taken by the same process.
        out[e.path().filename().string()] = e.is_regular_file()
                                                ? std::to_string(bytes.size()) + " bytes, hash " +
                                                      std::to_string(std::hash<std::string>{}(bytes))
                                                : "(folder)";
    }
    return out;
}

void Exec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A file that cannot be used for a reason other than damage is never moved aside or replaced: the run
// goes on in memory with what could be read, and the next start uses the file again.
TEST_F(PrefsTest, AFileThatIsNotDamagedIsNeverReplaced) {
    struct Case {
        const char* name;
        // obstruct spoils the closed store. clear undoes that, or is null where there is no way
        // back, and then the reopening check is skipped.
        std::function<void(const fs::path&)> obstruct, clear;
        int readable;  // of the two values written before
    } cases[] = {
        {"a folder in the way of the log",
         [](const fs::path& d) {
             fs::remove(d / "prefs.db-wal");  // emptied at close: the file holds every value
             fs::create_directory(d / "prefs.db-wal");
         },
         [](const fs::path& d) { fs::remove(d / "prefs.db-wal"); }, 2},
        {"a table without its primary key",
         [](const fs::path& d) {
             // CREATE TABLE AS copies columns and rows but no constraints, so the table that takes
             // over the name holds the same data without its key.
             Exec(d / "prefs.db",
                  "CREATE TABLE old AS SELECT * FROM prefs; DROP TABLE prefs; ALTER TABLE old RENAME TO "
                  "prefs");
         },
         nullptr, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt("LEVEL1", 7);
        PlayerPrefs::SetString("PSEUDO1", "Ann");
        PlayerPrefs::Close();
        c.obstruct(_dir);
        // Taken after the obstruction, so the comparison shows only what the store itself did to
        // the folder.
        auto before = Snapshot(_dir);
        {
            LogCapture log;
            EXPECT_FALSE(PlayerPrefs::Open(_dir));
            EXPECT_TRUE(PlayerPrefs::inMemory());
            EXPECT_EQ(log.Count("left untouched", LogLevel::Error), 1);
            EXPECT_EQ(log.lines().size(), 1u) << log.lines()[0].message;
            EXPECT_EQ(PlayerPrefs::Entries().size(), size_t(c.readable));
            EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 7);
            PlayerPrefs::SetInt("LEVEL1", 8);  // this run's progress lives in memory
            EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 8);
            PlayerPrefs::Close();
        }
        EXPECT_EQ(Snapshot(_dir), before);
        if (c.clear) {
            c.clear(_dir);
            ASSERT_TRUE(PlayerPrefs::Open(_dir));
            // Reads 7 and not 8: the value set during the in-memory run was not carried back to
            // the file.
            EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 7);
        }
        PlayerPrefs::Close();
        // The next case starts from nothing; Open makes the folder again.
        fs::remove_all(_dir);
        ASSERT_TRUE(PlayerPrefs::Open(_dir));
    }
}

TEST_F(PrefsTest, AFileTheUserCannotReadIsLeftAlone) {
    PlayerPrefs::SetInt("LEVEL1", 7);
    PlayerPrefs::Close();
    const auto readWrite = fs::perms::owner_read | fs::perms::owner_write;
    // Lets the child's user create and rename files here, so the store would be able to move the
    // file aside if it tried.
    fs::permissions(_dir, fs::perms::all);
    fs::permissions(_dir / "prefs.db", readWrite);
    // Must come before the permissions are removed, as the snapshot has to read the file.
    auto before = Snapshot(_dir);
    // Root reads any file: it plays another user, to whom the file is not readable but the folder is
    // writable. Anyone else meets a file with no permissions at all.
    const bool root = getuid() == 0;
    if (!root) fs::permissions(_dir / "prefs.db", fs::perms::none);
    // A child, because a process that has given up its user id this way cannot take it back.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user id is dropped, the right to change the group is gone
        // too. Exit code 3 tells a failed switch apart from a failed check.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        LogCapture log;
        bool opened = PlayerPrefs::Open(_dir);
        PlayerPrefs::SetInt("LEVEL1", 2);
        PlayerPrefs::Close();
        // Test failures recorded in a child do not reach the parent, so the verdict travels as the
        // exit code.
        _exit(!opened && log.Count("left untouched") == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Made readable again so the second snapshot can be compared with the first.
    fs::permissions(_dir / "prefs.db", readWrite);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Snapshot(_dir), before);
    ASSERT_TRUE(PlayerPrefs::Open(_dir));
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 7);
}

// A full disk at start: a small file system of its own filled up where mounting is allowed, and
// everywhere a file size limit of zero, under which no file may grow (as on a full disk, where what is
// already written can still be rewritten). The store runs in a child, which the limit is set in.
TEST(PrefsDiskFull, AFullDiskAtStartKeepsTheSaveAndTheNextStartReadsIt) {
    struct Case {
        const char* name;
        bool mount;
    } cases[] = {{"a file system filled up", true}, {"no file may grow", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char tmpl[] = "/tmp/cockpit-prefs-full-XXXXXX";
        fs::path dir = mkdtemp(tmpl);
        if (c.mount && mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0) {
            fs::remove_all(dir);
            continue;  // not allowed here: the other case still runs
        }
        // The save is written and closed while there is still room.
        ASSERT_TRUE(PlayerPrefs::Open(dir));
        PlayerPrefs::SetInt("LEVEL1", 7);
        PlayerPrefs::Close();
        if (c.mount) {
            std::ofstream fill(dir / "filler", std::ios::binary);
            std::string block(4096, 'x');
            // Runs until a write fails, which happens when the small file system is full.
            while (fill.write(block.data(), block.size())) {
            }
        }
        auto before = Snapshot(dir);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
            // Only the soft limit is zero. It is set in the child, so the parent can go on
            // writing.
            rlimit none{0, RLIM_INFINITY};
            if (!c.mount && setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(3);
            LogCapture log;
            // The result is not checked, since the store may run on the file or in memory here.
            // What counts is that 7 reads back and nothing is called damaged.
            PlayerPrefs::Open(dir);
            int read = PlayerPrefs::GetInt("LEVEL1", 1);
            PlayerPrefs::SetInt("LEVEL1", 8);
            PlayerPrefs::Close();
            _exit(read == 7 && log.Count("damaged") == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save did not read back, or was called damaged";
        auto after = Snapshot(dir);
        EXPECT_EQ(after.count("prefs.db"), 1u);
        // The main file keeps its bytes even though the child set a new value.
        EXPECT_EQ(after["prefs.db"], before["prefs.db"]);
        // Makes room again. In the case without a mount there is no filler, and the call does
        // nothing.
        fs::remove(dir / "filler");
        ASSERT_TRUE(PlayerPrefs::Open(dir));
        // Either 7, or 8 if the child's write found room after all; both mean the save was kept.
        EXPECT_GE(PlayerPrefs::GetInt("LEVEL1", 1), 7);
        PlayerPrefs::Close();
        // Unmounted before the folder is removed, because a mount point cannot be deleted.
        if (c.mount) umount2(dir.c_str(), MNT_DETACH);
        fs::remove_all(dir);
    }
}

// Another process holding the write lock: writes neither wait for it nor get lost.
TEST_F(PrefsTest, WritesQueueBehindALockAndLandWhenItGoes) {
    PlayerPrefs::SetInt("LEVEL1", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((_dir / "prefs.db").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // block nobody yet.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    for (int i = 0; i < 50; ++i) PlayerPrefs::SetInt("K" + std::to_string(i), i);
    PlayerPrefs::SetInt("LEVEL1", 9);
    // K3 is set and then deleted while both wait, so the queue must apply its writes in order or
    // K3 would come back.
    PlayerPrefs::DeleteKey("K3");
    // Waiting in memory, readable at once; the lock is reported once, not once a write.
    EXPECT_GT(PlayerPrefs::pendingWrites(), 0u);
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), 9);
    EXPECT_FALSE(PlayerPrefs::HasKey("K3"));
    EXPECT_EQ(log.Count("cannot write", LogLevel::Error), 1);
    // A retry while the lock is still held. It must not log the error again, which the second
    // count below confirms.
    PlayerPrefs::Poll();
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // With the lock gone, this writes out everything still waiting.
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::pendingWrites(), 0u);
    EXPECT_EQ(log.Count("cannot write", LogLevel::Error), 1);
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(_dir));
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("K49", -1), 49);
    EXPECT_FALSE(PlayerPrefs::HasKey("K3"));
    // LEVEL1 and the 50 K keys, less the deleted K3.
    EXPECT_EQ(PlayerPrefs::Entries().size(), 50u);
}

// The log grew by about 32 KB a level and was never copied back (the checkpoint ran on a connection that
// had read nothing, so it did not know the file was in WAL mode): 39 MB after 1200 levels. What 300
// levels store (a page a write), over three launches, with the frames a level's writes are apart, keeps it
// under the bound all along, and a quit leaves it empty.
TEST_F(PrefsTest, TheLogStaysBoundedOverManyLevelsAndLaunches) {
    const fs::path wal = _dir / "prefs.db-wal";
    auto walBytes = [&] {
        std::error_code ec;
        auto n = fs::file_size(wal, ec);
        return ec ? 0 : n;
    };
    std::uintmax_t largest = 0;
    for (int launch = 0; launch < 3; ++launch) {
        for (int level = 0; level < 100; ++level) {
            const int n = launch * 100 + level;
            PlayerPrefs::SetInt("LEVEL1", n);
            PlayerPrefs::SetInt("COINS", n * 10);
            PlayerPrefs::SetInt("LEVEL_PLAYED1", n);
            PlayerPrefs::SetInt("LEVEL_WON1", n);
            PlayerPrefs::SetInt("INTERSTITIALS_NB1", n / 2);
            PlayerPrefs::SetInt("VH_PLAYER_GAME_COUNT", n);
            PlayerPrefs::SetString("CINDER_REVENUE1", R"({"net-a":0.00)" + std::to_string(n) + "}");
            PlayerPrefs::SetInt("SKILLINDEX1", n % 7);
            // A level lasts a minute: a few frames of it are enough for the checkpointer to have its turn.
            for (int frame = 0; frame < 10; ++frame) {
                PlayerPrefs::Poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            largest = std::max(largest, walBytes());
        }
        PlayerPrefs::Close();
        EXPECT_LT(walBytes(), 64u * 1024) << "a quit copies the log into the file and empties it";
        ASSERT_TRUE(PlayerPrefs::Open(_dir));
        EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), launch * 100 + 99);
    }
    EXPECT_LT(largest, 2u * 1024 * 1024) << "the log is checkpointed and started over past about 1 MB";
}

TEST_F(PrefsTest, AnIntBeyondItsRangeReadsClampedWithALine) {
    PlayerPrefs::Close();
    // Written straight through SQLite because SetInt takes an int and could not store such values.
    // The table exists already, made when SetUp opened the store.
    Exec(_dir / "prefs.db", "INSERT INTO prefs VALUES('BIG', 0, 9999999999), ('SMALL', 0, -9999999999)");
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(_dir));
    EXPECT_EQ(PlayerPrefs::GetInt("BIG"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt("SMALL"), INT_MIN);
    EXPECT_EQ(log.Count("beyond the range of an int", LogLevel::Warning), 2);
}

TEST(PrefsLocation, DataFolderFollowsXdgThenHome) {
    const char* oldXdg = getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may no longer be valid after setenv.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/srv/xdg", 1);
    EXPECT_EQ(PlayerPrefs::DefaultDataDir(), fs::path("/srv/xdg/cockpit-rush"));
    setenv("XDG_DATA_HOME", "", 1);  // empty counts as unset
    EXPECT_EQ(PlayerPrefs::DefaultDataDir(), fs::path(getenv("HOME")) / ".local/share/cockpit-rush");
    // Puts the variable back as it was, keeping unset apart from set but empty, so later tests see
    // the same environment.
    if (oldXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

struct Session {
    std::string id;
    int games = 0;
    std::map<std::string, double> values;
};
// The variant with defaults fills members missing from the text from a default-constructed
// Session, where the plain one would throw.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Session, id, games, values)

TEST(JsonText, PlainStructsRoundTripAndBadTextFallsBack) {
    Session s{"abc", 3, {{"time", 1.5}, {"ads", 2}}};
    std::string text = ToJsonText(s);
    // Keys come out in sorted order, not in member order, and 2 prints as 2.0 because the map
    // holds doubles.
    EXPECT_EQ(text, R"({"games":3,"id":"abc","values":{"ads":2.0,"time":1.5}})");
    Session back = FromJsonText<Session>(text);
    EXPECT_EQ(back.id, "abc");
    EXPECT_EQ(back.values, s.values);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((FromJsonText<std::map<std::string, double>>("{}").empty()));
    EXPECT_EQ(FromJsonText<Session>(R"({"id": "x"})").games, 0);  // missing members keep defaults

    LogCapture log;
    Session fallback{"fallback", 0, {}};
    // Text that does not parse and text of the wrong type both return the whole fallback; the
    // third argument labels the log line.
    EXPECT_EQ(FromJsonText<Session>("{not json", fallback, "session").id, "fallback");
    EXPECT_EQ(FromJsonText<Session>(R"({"games": "many"})", fallback, "session").id, "fallback");
    EXPECT_EQ(log.Count("session: ", LogLevel::Warning), 2);
    EXPECT_EQ(log.Count("does not fit the expected shape"), 1);
    EXPECT_EQ(log.lines().size(), 2u);

    // The quiet form says which of the two failed and logs nothing; its callers word their own line.
    log.Clear();
    JsonFailure failure;
    EXPECT_FALSE(JsonTextTo<Session>("{not json", &failure));
    EXPECT_TRUE(failure.badText);
    EXPECT_FALSE(failure.reason.empty());
    EXPECT_FALSE(JsonTextTo<Session>(R"({"games": "many"})", &failure));
    EXPECT_FALSE(failure.badText);
    // The reason names the type that was expected, so a caller can put it into its own message.
    EXPECT_NE(failure.reason.find("number"), std::string::npos) << failure.reason;
    // A comment after the value is accepted and ignored.
    EXPECT_EQ(JsonTextTo<Session>(R"({"id": "x"} // kept)")->id, "x");
    EXPECT_TRUE(log.lines().empty());
}

TEST(JsonText, NumbersAnIntegerCannotHoldAreRefusedAndTheRestConvertAsBefore) {
    using IntMap = std::map<std::string, int>;
    // Stored text edited by hand or damaged: a cast of these would be undefined.
    for (const char* text : {R"({"e": 3.3e130})", R"({"e": -1e20})", R"({"e": 2147483648.0})"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        // One bad number rejects the whole map, not just its own entry.
        EXPECT_EQ(FromJsonText<IntMap>(text, IntMap{{"fallback", 1}}, "counts"), (IntMap{{"fallback", 1}}));
        EXPECT_EQ(log.Count("counts: JSON does not fit the expected shape", LogLevel::Warning), 1);
        EXPECT_EQ(log.Count("does not fit a 32-bit integer"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The same check applies to an int member inside a struct.
    EXPECT_EQ(FromJsonText<Session>(R"({"id": "x", "games": 1e40})", Session{"fallback", 0, {}}).id,
              "fallback");
    EXPECT_FALSE(JsonTextTo<unsigned>("-1.0"));
    // The largest long long is about 9.22e18, so 9.3e18 is refused while 9.2e18 below still fits.
    EXPECT_FALSE(JsonTextTo<long long>("9.3e18"));

    // What fits converts as the library always converted it: whole numbers, fractions cut toward zero.
    EXPECT_EQ(JsonTextTo<IntMap>(R"({"a": 2147483647.0, "b": -2147483648.0, "c": 3.7, "d": -3.7, "e": 5})"),
              (IntMap{{"a", 2147483647}, {"b", -2147483647 - 1}, {"c", 3}, {"d", -3}, {"e", 5}}));
    EXPECT_EQ(JsonTextTo<long long>("9.2e18"), 9200000000000000000LL);
    // The fraction is cut before the range matters: -0.5 becomes 0 and fits, whereas -1.0 above
    // stays negative and is refused.
    EXPECT_EQ(JsonTextTo<unsigned>("-0.5"), 0u);
    EXPECT_EQ(ToJsonText(IntMap{{"n", -7}}), R"({"n":-7})");
}

}  // namespace
