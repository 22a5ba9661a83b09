// SPDX-License-Identifier: GPL-3.0-or-later
// The document: new-document defaults, the .8Q data file, the modified flag and undo.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "../fixtures/raw_image.h"
#include "../fixtures/temp_folder.h"
#include "i18n/language.h"
#include "image/tavrik_doc.h"

namespace tavrik {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// 31 characters. Load compares only the first 25, up to the end of "data", so the version behind
// them may differ.
const char kHeader[] = "VKL-8Q Radio Program data v1.11";
// Three models, chosen by index: one band below 200 MHz, one band above it, and both bands
// together. The tests refer to them as models 0, 1 and 2, so their order matters.
const char kModels[] =
    "[ModelInfo]\ndata0=6013401700000000\ndata1=0040004700000000\ndata2=6013401700400048\n";

// Built from pointer and length, so zero bytes are kept. An expected value containing zeros needs
// an explicit length as well.
std::string Bytes(const CTavrikDoc& doc, int offset, int size) {
    return std::string(reinterpret_cast<const char*>(doc.Image().data() + offset), size);
}

// A data file: header text (or any prefix), then image bytes.
std::string DataFile(const std::string& header, const ImageBytes& image, size_t size = kFileSize) {
    // The file is first built at full size, 48 header bytes and 4096 image bytes, and only then
    // cut or extended to the requested size. A short size therefore cuts into the image or header,
    // and a longer one adds 0x5A bytes at the end.
    std::string file(kFileSize, '\0');
    // Text shorter than the header leaves zeros behind it, and text longer than 48 bytes is cut so
    // that it cannot run into the image.
    std::memcpy(file.data(), header.data(), std::min(header.size(), size_t{kHeaderSize}));
    std::memcpy(file.data() + kHeaderSize, image.data(), kImageSize);
    file.resize(size, '\x5A');
    return file;
}

// The same seed gives the same bytes on each run and platform, so a failure can be repeated. Each
// test uses its own seed, so its image cannot be mistaken for another's.
ImageBytes RandomImage(unsigned seed) {
    std::mt19937 random(seed);
    ImageBytes image;
    for (uint8_t& b : image) {
        b = static_cast<uint8_t>(random());
    }
    return image;
}

// Everything a refused load or a failed store must leave alone.
struct DocState {
    ImageBytes image;
    HeaderBytes header;
    std::string path;
    Limits limits;
    bool modified;
    bool canUndo;
    std::string undoName;

    // Takes copies, so the state stays fixed while the document goes on changing. It has to be
    // built right before the operation under test.
    explicit DocState(const CTavrikDoc& d)
        : image(d.Image()),
          header(d.Header()),
          path(d.PathName()),
          limits(d.Image().GetLimits()),
          modified(d.IsModified()),
          canUndo(d.CanUndo()),
          undoName(d.UndoName()) {}
    // The checks are not fatal, so one run lists each part that changed, labelled with what. The
    // history is compared by CanUndo and the latest step's name, not step by step.
    void ExpectSame(const CTavrikDoc& d, const std::string& what) const {
        EXPECT_EQ(d.Image(), image) << what;
        EXPECT_EQ(d.Header(), header) << what;
        EXPECT_EQ(d.PathName(), path) << what;
        EXPECT_EQ(d.Image().LowLimit(), limits.low) << what;
        EXPECT_EQ(d.Image().HighLimit(), limits.high) << what;
        EXPECT_EQ(d.Image().GapLow(), limits.gapLow) << what;
        EXPECT_EQ(d.Image().GapHigh(), limits.gapHigh) << what;
        EXPECT_EQ(d.IsModified(), modified) << what;
        EXPECT_EQ(d.CanUndo(), canUndo) << what;
        EXPECT_EQ(d.UndoName(), undoName) << what;
    }
};

class DocumentTest : public ::testing::Test {
  protected:
    // The settings file has to exist and be set before NewDocument, which takes its model from it.
    // NewDocument notifies the listeners itself, so the counters are cleared last and a test
    // counts only its own calls.
    void SetUp() override {
        settings = folder.Write("setting.ini", kModels);
        doc.SetSettingsPath(settings);
        doc.AddRefreshListener([this] { ++refreshes; });
        doc.AddStateListener([this] { ++stateChanges; });
        doc.NewDocument();
        refreshes = stateChanges = 0;
    }
    // An edited document with a path and an undo step, so refusals have something to keep.
    void MakeEditedDocument() {
        // Storing first gives the document a path and a saved position. The step after it then
        // makes the document differ from that file, so path, flag and history all hold something a
        // refusal could lose.
        ASSERT_TRUE(doc.Store(folder.File("before.8Q")));
        // The step stays open until the function returns. Only then are the undo entry and the
        // modified flag settled.
        CTavrikDoc::StepScope step(doc, "Squelch");
        step.Image().SetSquelch(2);
        doc.SetModifiedFlag();
    }

    // Declared before doc, so it is destroyed after it.
    TempFolder folder;
    std::string settings;
    CTavrikDoc doc;
    int refreshes = 0;
    int stateChanges = 0;
};

TEST_F(DocumentTest, NewDocumentHasModelZeroDefaults) {
    // Only the 31 text bytes are compared, not the rest of the 48-byte header.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.Header().data()), 31), kHeader);
    EXPECT_EQ(doc.PathName(), "");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.FindModel(), 0);

    EXPECT_EQ(doc.Image().GetFreqText(1, true), "136.00000");
    EXPECT_EQ(doc.Image().GetFreqText(1, false), "00.00000");
    EXPECT_EQ(doc.Image().GetTransmitText(1), "136.00000");
    for (int n = 2; n <= kChannelCount; ++n) {
        ASSERT_TRUE(doc.Image().IsRxEmpty(n)) << n;
    }
    // What an emptied channel looks like: 0xFF throughout, except for zeros in bytes 4, 9 and 11
    // and 0xC0 in byte 10. Channel 2 starts at 16 * 2 = 32.
    const uint8_t channel2[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0,    0xFF, 0xFF, 0xFF,
                                  0xFF, 0,    0xC0, 0,    0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(doc, 32, 16), std::string(reinterpret_cast<const char*>(channel2), 16));
    EXPECT_EQ(doc.Image().GetSquelch(), 5);
    EXPECT_EQ(doc.Image().GetVox(), 5);
    EXPECT_EQ(doc.Image().GetTxLimit(), 6);
    EXPECT_EQ(Bytes(doc, 0x7B0, 8), "LISTENIN");
    // Checks the raw bytes behind the getters above: the third one, 0x7C2, is the squelch level of
    // 5.
    EXPECT_EQ(Bytes(doc, 0x7C0, 7), std::string("\x76\x95\x05\x05\x06\x80\x48", 7));
    EXPECT_EQ(doc.Image()[0x7CB], 5);
    // 1996 is 0x7CC, directly behind the byte checked in the line above.
    EXPECT_EQ(doc.Image().GetWordBE(1996, 1), 0);
    // Everything beyond the radio's part is zero after a clear.
    for (int i = kRadioBytes; i < kImageSize; ++i) {
        ASSERT_EQ(doc.Image()[i], 0) << i;
    }
}

TEST_F(DocumentTest, VfoDefaultsFollowTheModel) {
    struct Case {
        int model;
        const char* vfoA;
        const char* vfoB;
    } cases[] = {
        {0, "136.00000", ""},           // one band below 200 MHz: VFO A
        {1, "", "400.00000"},           // one band above: VFO B
        {2, "136.00000", "400.00000"},  // two bands: A at the low limit, B at band 2
    };
    for (const Case& c : cases) {
        // Clears what the previous model filled in. Otherwise VFO A would still hold 136.00000
        // from model 0 when model 1 expects it empty.
        doc.DeleteContents();
        doc.SelectModel(c.model);
        EXPECT_EQ(doc.Image().GetFreqText(kVfoA, true), c.vfoA) << c.model;
        EXPECT_EQ(doc.Image().GetFreqText(kVfoB, true), c.vfoB) << c.model;
        EXPECT_EQ(doc.Image().IsOffsetEmpty(kVfoA), std::string(c.vfoA).empty()) << c.model;
        EXPECT_EQ(doc.Image().IsOffsetEmpty(kVfoB), std::string(c.vfoB).empty()) << c.model;
        // Channel 1 starts at the low limit of whichever model is selected, also for the model
        // that has only the upper band.
        EXPECT_EQ(doc.Image().GetFreqText(1, true), doc.Image().GetLimitText(0)) << c.model;
    }
}

TEST_F(DocumentTest, LoadDefaultsKeepsWhatItDoesNotOwn) {
    // A value that the defaults do not use, so a byte that still reads 0xAB afterwards was not
    // written.
    RawEdit(doc).Bytes().fill(0xAB);
    doc.LoadDefaults();
    EXPECT_EQ(doc.Image()[16 * 7 + 11], 0xAB);                      // channel step byte
    EXPECT_EQ(Bytes(doc, 16 * kVfoA + 12, 4), "\xAB\xAB\xAB\xAB");  // VFO name bytes
    // The same byte of the record is treated differently by kind: LoadDefaults sets it to 0 for a
    // VFO but leaves it alone for a channel.
    EXPECT_EQ(doc.Image()[16 * kVfoA + 11], 0);                     // VFO step
    EXPECT_EQ(Bytes(doc, 0x780, 8), std::string(8, '\xAB'));        // BandIdent
    EXPECT_EQ(Bytes(doc, 0x7C7, 3), std::string(3, '\xAB'));        // derived and priority bytes
    EXPECT_EQ(Bytes(doc, 0x7CC, 2), "\xAB\xAB");
    EXPECT_EQ(doc.Image()[0x800], 0xAB);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, StoreWritesHeaderAndImageExactly) {
    RawEdit(doc).Bytes() = RandomImage(1);
    // Sets the flag by hand, so that the check below can show Store clearing it.
    doc.SetModifiedFlag();
    const std::string path = folder.File("out.8Q");
    const Status stored = doc.Store(path);
    ASSERT_TRUE(stored) << ErrorText(stored.error());

    const auto bytes = TempFolder::Read(path);
    ASSERT_EQ(bytes.size(), size_t{kFileSize});
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 31), kHeader);
    // The image follows the header directly, so image byte 0 is file byte 48.
    EXPECT_TRUE(std::equal(doc.Image().begin(), doc.Image().end(), bytes.begin() + kHeaderSize));
    EXPECT_EQ(doc.PathName(), path);
    EXPECT_FALSE(doc.IsModified());
    // Store writes the image as it is: the derived bytes are the Save command's business.
    EXPECT_EQ(Bytes(doc, 0x7B0, 8),
              std::string(reinterpret_cast<const char*>(&bytes[48 + 0x7B0]), 8));
    // Nothing but the data file is left in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++files;
    }
    // These are setting.ini from SetUp and out.8Q. A temporary file left by the store would make
    // it three.
    EXPECT_EQ(files, 2);
}

TEST_F(DocumentTest, PrepareSaveDerivesTheIndexes) {
    // Spoils two derived places so that a recalculation would show. Store has to leave them
    // spoiled, and PrepareSave has to put both right.
    RawEdit(doc).Bytes()[0x7D0] = 0xFF;
    RawEdit(doc).Bytes()[0x7B0] = 'x';
    const ImageBytes before = doc.Image();
    ASSERT_TRUE(doc.Store(folder.File("as.8Q")));
    EXPECT_EQ(doc.Image(), before);
    doc.PrepareSave();
    // The new document has channel 1 as its only programmed channel, and this is the byte
    // recalculated for it.
    EXPECT_EQ(doc.Image()[0x7D0], 0x01);
    EXPECT_EQ(Bytes(doc, 0x7B0, 8), "LISTENIN");
}

TEST_F(DocumentTest, RoundTripKeepsEveryByteAndTheReservedHeader) {
    ImageBytes image = RandomImage(2);
    // The same eight bytes as data2 in the settings. They replace random ones at 0x780, which
    // would match no model except by chance.
    const uint8_t band2[8] = {0x60, 0x13, 0x40, 0x17, 0x00, 0x40, 0x00, 0x48};
    std::memcpy(&image[0x780], band2, 8);  // model entry 2
    // 31 characters of header and 17 more fill the 48 bytes exactly, so the comparison of the
    // files also covers the part behind the version text.
    std::string header = std::string(kHeader) + "reserved-17-bytes";
    const std::string in = folder.Write("in.8Q", DataFile(header, image));

    ASSERT_TRUE(doc.Load(in));
    EXPECT_EQ(doc.Image(), image);
    EXPECT_EQ(doc.FindModel(), 2);
    EXPECT_EQ(doc.Image().LowLimit(), 13600000);
    // Frequencies count in steps of 10 Hz, so this is 479.995 MHz, 5 kHz below the band edge of
    // 480. The two gap values are the band edges themselves, 174 and 400 MHz.
    EXPECT_EQ(doc.Image().HighLimit(), 47999500);
    EXPECT_EQ(doc.Image().GapLow(), 17400000);
    EXPECT_EQ(doc.Image().GapHigh(), 40000000);

    const std::string out = folder.File("out.8Q");
    ASSERT_TRUE(doc.Store(out));
    const auto a = TempFolder::Read(in);
    EXPECT_EQ(TempFolder::Read(out), a);
}

TEST_F(DocumentTest, GoodLoadResetsPathFlagHistoryAndNotifies) {
    // Leaves a path, a modified flag and an undo step, so each reset below is a real change and
    // not the state of a fresh document.
    MakeEditedDocument();
    refreshes = stateChanges = 0;
    // Another version text after the first 25 bytes; bytes after 4144 are ignored.
    const ImageBytes image = RandomImage(3);
    const std::string path =
        folder.Write("v2.8Q", DataFile("VKL-8Q Radio Program data v9.99", image, kFileSize + 100));
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.Image(), image);
    EXPECT_EQ(doc.PathName(), path);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
    // Exactly one refresh: loading sets contents, path and history, but the views are to redraw
    // once at the end. How often the state listeners are called is left open.
    EXPECT_EQ(refreshes, 1);
    EXPECT_GE(stateChanges, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.Header().data()), 31),
              "VKL-8Q Radio Program data v9.99");
}

TEST_F(DocumentTest, RefusedFilesLeaveTheDocumentAsItWas) {
    MakeEditedDocument();
    const ImageBytes image = RandomImage(4);
    fs::create_directory(folder.File("folder.8Q"));
    // The header is judged before the length: four foreign bytes give the header error, while 48
    // correct ones without an image are too short. An empty file counts as short, not foreign. The
    // limit is exact, so 4143 bytes are refused.
    struct Case {
        const char* name;
        std::string path;
        const char* key;  // empty: a failure of the file system
    } cases[] = {
        {"missing", folder.File("missing.8Q"), ""},
        {"folder", folder.File("folder.8Q"), ""},
        {"foreign", folder.Write("foreign.8Q", DataFile("Some other program data file", image)),
         "IDS_ERR_DATA_HEADER"},
        {"last header byte", folder.Write("b24.8Q", DataFile("VKL-8Q Radio Program dat_", image)),
         "IDS_ERR_DATA_HEADER"},
        {"short foreign", folder.Write("sf.8Q", "PK\x03\x04"), "IDS_ERR_DATA_HEADER"},
        {"100 bytes", folder.Write("100.8Q", DataFile(kHeader, image, 100)), "IDS_ERR_DATA_SHORT"},
        {"one byte short", folder.Write("4143.8Q", DataFile(kHeader, image, kFileSize - 1)),
         "IDS_ERR_DATA_SHORT"},
        {"header only", folder.Write("48.8Q", DataFile(kHeader, image, 48)), "IDS_ERR_DATA_SHORT"},
        {"empty", folder.Write("empty.8Q", ""), "IDS_ERR_DATA_SHORT"},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so a change is reported for the file that caused it and not
        // for all the later ones.
        const DocState state(doc);
        refreshes = stateChanges = 0;
        const Status loaded = doc.Load(c.path);
        ASSERT_FALSE(loaded) << c.name;
        if (*c.key != '\0') {
            EXPECT_EQ(loaded.error().key, c.key) << c.name;
            EXPECT_EQ(loaded.error().code, ErrorCode::BadContent) << c.name;
        } else {
            // The exact code depends on what the system reports, so the test only demands that it
            // is not taken for bad contents.
            EXPECT_NE(loaded.error().code, ErrorCode::BadContent) << c.name;
        }
        const std::string error = ErrorText(loaded.error());
        // The message shown to the user has to name the file, whichever kind of failure it was.
        EXPECT_NE(error.find(c.path), std::string::npos) << c.name << ": " << error;
        state.ExpectSame(doc, c.name);
        EXPECT_EQ(refreshes, 0) << c.name;
        EXPECT_EQ(stateChanges, 0) << c.name;
    }
}

TEST_F(DocumentTest, FailedStoreKeepsThePreviousFileAndTheDocument) {
    const std::string path = folder.File("keep.8Q");
    ASSERT_TRUE(doc.Store(path));
    const auto original = TempFolder::Read(path);
    // Stores to before.8Q, so the document's path is no longer keep.8Q. The failed store below
    // must not switch it back.
    MakeEditedDocument();
    RawEdit(doc)->SetSquelch(9);

    // A file size limit makes the write itself fail, whoever runs the test.
    struct sigaction ignore {
    }, old{};
    // By default SIGXFSZ ends the process. With the signal ignored, a write over the limit returns
    // an error that Store can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Far below the 4144 bytes of a data file. Only the soft limit is lowered, so an ordinary user
    // can raise it again afterwards.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);

    const DocState state(doc);
    stateChanges = 0;
    const Status stored = doc.Store(path);
    // Limit and signal handler are restored before the first check, since a fatal check would
    // leave the test and keep the limit for the tests after it.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    ASSERT_FALSE(stored);
    const std::string error = ErrorText(stored.error());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The old contents must survive in full: a store that emptied the target before writing would
    // fail here.
    EXPECT_EQ(TempFolder::Read(path), original);
    state.ExpectSame(doc, "write failure");
    EXPECT_EQ(stateChanges, 0);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 3);  // setting.ini, before.8Q, keep.8Q: no temporary left behind

    const DocState again(doc);
    // The first target has no parent folder and the second is itself a folder. Neither attempt may
    // change path, flag or history.
    EXPECT_FALSE(doc.Store(folder.File("no/such/folder.8Q")));
    EXPECT_FALSE(doc.Store(folder.Path()));
    again.ExpectSame(doc, "unwritable targets");
}

TEST_F(DocumentTest, StoreReplacesThroughALinkAndKeepsPermissions) {
    const std::string real = folder.File("real.8Q");
    ASSERT_TRUE(doc.Store(real));
    ::chmod(real.c_str(), 0640);
    const std::string link = folder.File("link.8Q");
    fs::create_symlink(real, link);

    // A changed value tells a real rewrite from a store that left the old file alone.
    RawEdit(doc)->SetSquelch(3);
    ASSERT_TRUE(doc.Store(link));
    EXPECT_TRUE(fs::is_symlink(link));
    // Read through the real name: the new squelch level has arrived in the target of the link, at
    // image byte 0x7C2 behind the header.
    EXPECT_EQ(TempFolder::Read(real)[kHeaderSize + 0x7C2], 3);
    struct stat st {};
    ::stat(real.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The document keeps the path as it was given, not the file that the link leads to.
    EXPECT_EQ(doc.PathName(), link);
}

// A FIFO or a device given as a data file: opening must not wait for a writer, and saving
// must not turn the node into a regular file.
TEST_F(DocumentTest, LoadAndStoreRefuseWhatIsNoOrdinaryFile) {
    const std::string fifo = folder.File("pipe.8Q");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = folder.File("null.8Q");
    // The device is reached through a link, so the check has to look at what the link leads to and
    // not at the link itself.
    fs::create_symlink("/dev/null", device);
    const DocState state(doc);
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        const Status loaded = doc.LoadFile(path);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().code, ErrorCode::NotRegularFile);
        const Status stored = doc.StoreFile(path);
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error().code, ErrorCode::NotRegularFile);
    }
    state.ExpectSame(doc, "no ordinary file");
    // The refusal alone is not enough. The FIFO must still be a FIFO and the device still a
    // device, as a store that replaces its target would have put a regular file there.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A data file the user protected against writing is not replaced behind their back, as
// root may write anything the check runs as the user nobody.
TEST_F(DocumentTest, StoreRefusesAFileTheUserMayNotWrite) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // The other user has to be able to create files in this folder. Otherwise the store could fail
    // because of the folder, and the mode of the file would go untested.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const std::string path = folder.File("locked.8Q");
    ASSERT_TRUE(doc.Store(path));
    const auto original = TempFolder::Read(path);
    // User 65534 is made the owner, so the refusal comes from the mode 0444 and not from the file
    // belonging to somebody else.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    RawEdit(doc)->SetSquelch(2);
    // Giving up root cannot be undone, so it happens in a child process and the test itself keeps
    // its rights.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is no longer root, the process may not change its
        // groups. Exit code 100 tells a failure here from a wrong result of the store.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(100);
        }
        // The child reports by exit code, 0 for the expected refusal and 1 for anything else. It
        // leaves through _exit, so it neither runs the parent's cleanup nor returns into the test
        // framework.
        const Status stored = doc.StoreFile(path);
        ::_exit(!stored.ok() && stored.error().code == ErrorCode::Permission ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempFolder::Read(path), original);
}

class UndoTest : public DocumentTest {
  protected:
    // Makes one complete named step. It closes when this function returns, so the caller finds it
    // already recorded, provided that change altered any byte.
    void Edit(const std::string& name, const std::function<void(RadioImage&)>& change) {
        CTavrikDoc::StepScope step(doc, name);
        change(step.Image());
        doc.SetModifiedFlag();
    }
};

TEST_F(UndoTest, UndoAndRedoRestoreTheImageByteForByte) {
    // Copies of the whole image at each position, so that undo and redo are compared over all
    // bytes and not just the edited field.
    const ImageBytes start = doc.Image();
    Edit("Receive frequency", [&](RadioImage& image) { image.SetFreqText(2, true, "145.50000"); });
    const ImageBytes afterFirst = doc.Image();
    Edit("Name", [&](RadioImage& image) { image.SetName(2, {1, 2, 3, 4}); });
    const ImageBytes afterSecond = doc.Image();

    EXPECT_EQ(doc.UndoName(), "Name");
    EXPECT_EQ(doc.RedoName(), "");
    refreshes = 0;
    doc.Undo();
    // One undo takes back only the latest step. Its name moves to the redo side, and the step
    // before it becomes the next to undo.
    EXPECT_EQ(doc.Image(), afterFirst);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(doc.UndoName(), "Receive frequency");
    EXPECT_EQ(doc.RedoName(), "Name");
    doc.Undo();
    EXPECT_EQ(doc.Image(), start);
    EXPECT_FALSE(doc.IsModified());  // back at the state of the new document
    EXPECT_FALSE(doc.CanUndo());
    doc.Undo();  // nothing left: no change
    EXPECT_EQ(doc.Image(), start);

    doc.Redo();
    doc.Redo();
    EXPECT_EQ(doc.Image(), afterSecond);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.CanRedo());
}

TEST_F(UndoTest, NestedStepsRecordOnceAndUnchangedStepsNotAtAll) {
    {
        CTavrikDoc::StepScope outer(doc, "Paste");
        // Both changes belong to the outer step, though one is made in a nested scope. The inner
        // name is dropped, and a single undo later returns both values to 5.
        outer.Image().SetSquelch(1);
        {
            CTavrikDoc::StepScope inner(doc, "Squelch");
            inner.Image().SetVox(2);
        }
        EXPECT_FALSE(doc.CanUndo());  // nothing recorded while the outer step is open
    }
    EXPECT_EQ(doc.UndoName(), "Paste");
    stateChanges = 0;
    // Squelch is already 1, so the image is the same when the step closes and "Paste" stays the
    // latest entry.
    Edit("Nothing", [&](RadioImage& image) { image.SetSquelch(1); });
    EXPECT_EQ(doc.UndoName(), "Paste");
    doc.Undo();
    EXPECT_EQ(doc.Image().GetSquelch(), 5);
    EXPECT_EQ(doc.Image().GetVox(), 5);
    EXPECT_FALSE(doc.CanUndo());

    // No step is open here. The Edit after it shows that the surplus call has not upset the
    // nesting count.
    doc.EndStep();  // unbalanced: ignored
    Edit("Vox", [&](RadioImage& image) { image.SetVox(7); });
    EXPECT_EQ(doc.UndoName(), "Vox");
}

TEST_F(UndoTest, ANewStepDropsTheRedoTail) {
    Edit("A", [&](RadioImage& image) { image.SetSquelch(1); });
    Edit("B", [&](RadioImage& image) { image.SetSquelch(2); });
    doc.Undo();
    Edit("C", [&](RadioImage& image) { image.SetSquelch(3); });
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.UndoName(), "C");
    doc.Undo();
    // The history is now A, C. Taking back C leads to A's value 1, not to the 2 of the dropped B.
    EXPECT_EQ(doc.Image().GetSquelch(), 1);
}

TEST_F(UndoTest, ModifiedFlagFollowsTheSavedPosition) {
    Edit("A", [&](RadioImage& image) { image.SetSquelch(1); });
    // The saved position is now behind A. One undo after B returns to it, while a second one goes
    // past it and makes the document modified again.
    ASSERT_TRUE(doc.Store(folder.File("saved.8Q")));
    EXPECT_FALSE(doc.IsModified());
    Edit("B", [&](RadioImage& image) { image.SetSquelch(2); });
    EXPECT_TRUE(doc.IsModified());
    doc.Undo();
    EXPECT_FALSE(doc.IsModified());  // the image on disk again
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_FALSE(doc.IsModified());

    // SetModifiedFlag(false) marks the saved position too.
    doc.Redo();
    // Moves the saved position behind B, so a single undo now already counts as a change.
    doc.SetModifiedFlag(false);
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_FALSE(doc.IsModified());

    // A saved image in a dropped redo tail can never be reached again.
    doc.Undo();
    // C takes the place in the history where the saved B stood. Comparing positions alone would
    // call the document unmodified after the redo, though its image was never saved.
    Edit("C", [&](RadioImage& image) { image.SetSquelch(8); });
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(UndoTest, StateListenersHearEveryChange) {
    Edit("A", [&](RadioImage& image) { image.SetSquelch(1); });
    EXPECT_GE(stateChanges, 1);
    // The order matters: redo needs the undo before it, and the history can be cleared only while
    // it still holds the step.
    for (auto action : {&CTavrikDoc::Undo, &CTavrikDoc::Redo, &CTavrikDoc::ClearHistory}) {
        stateChanges = 0;
        (doc.*action)();
        EXPECT_GE(stateChanges, 1);
    }
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.IsModified());  // clearing the history does not clear the flag

    int removed = 0;
    // Only the id returned here can remove the listener again. The change of the flag after the
    // removal must no longer reach it.
    const int id = doc.AddStateListener([&] { ++removed; });
    doc.RemoveListener(id);
    doc.SetModifiedFlag(false);
    EXPECT_EQ(removed, 0);
}

TEST_F(UndoTest, HistoryKeepsTheLatest200Steps) {
    for (int i = 0; i < 250; ++i) {
        // Neighbouring steps write different values, so none is dropped as unchanged and 250 steps
        // really are recorded.
        Edit("step " + std::to_string(i),
             [&](RadioImage& image) { image.SetWordBE(2016, 1, i + 1); });
    }
    int undone = 0;
    while (doc.CanUndo()) {
        doc.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    // Of 250 steps the first 50 are gone. Undoing the remaining 200 stops at the image after step
    // 49, which wrote 49 + 1 = 50, so the next step to redo is number 50.
    EXPECT_EQ(doc.Image().GetWordBE(2016, 1), 50);
    EXPECT_TRUE(doc.IsModified());  // the saved new document fell out of the history
    EXPECT_EQ(doc.RedoName(), "step 50");
}

TEST_F(UndoTest, NewDocumentAndLoadClearTheHistory) {
    Edit("A", [&](RadioImage& image) { image.SetSquelch(1); });
    const std::string path = folder.File("a.8Q");
    ASSERT_TRUE(doc.Store(path));
    EXPECT_TRUE(doc.CanUndo());  // saving keeps the history
    // The file holds the same image as the document, yet loading it still starts a new history.
    ASSERT_TRUE(doc.Load(path));
    EXPECT_FALSE(doc.CanUndo());
    // Makes the document modified and undoable again, so that NewDocument has both to reset.
    Edit("B", [&](RadioImage& image) { image.SetSquelch(2); });
    refreshes = 0;
    doc.NewDocument();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Image().GetSquelch(), 5);
    EXPECT_EQ(refreshes, 1);
}

// Editors open a step around every commit, also where the user changed nothing (a field
// entered and left, a frequency typed again). Such a step must leave the history, the menu
// state it drives and the modified flag exactly as they were.
TEST_F(UndoTest, EmptyStepsChangeNeitherHistoryNorModifiedFlag) {
    struct Case {
        const char* name;
        bool saved;  // stored to a file before the empty step
        std::function<void(RadioImage&)> inside;
    };
    // Squelch is 1 before each of these steps. The last case shows that the image is compared at
    // the end of the step, not that each write is counted.
    const Case cases[] = {
        {"after a save, nothing stored", true, [](RadioImage&) {}},
        {"after a save, the same value stored", true,
         [](RadioImage& image) { image.SetSquelch(1); }},
        {"unsaved, the same value stored", false, [](RadioImage& image) { image.SetSquelch(1); }},
        {"changed and changed back", true,
         [](RadioImage& image) {
             image.SetSquelch(4);
             image.SetSquelch(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty history, so that A is its only entry and one undo leads
        // back to the default of 5.
        doc.NewDocument();
        Edit("A", [&](RadioImage& image) { image.SetSquelch(1); });
        if (c.saved) {
            ASSERT_TRUE(doc.Store(folder.File("saved.8Q")));
        }
        const bool modified = doc.IsModified();
        stateChanges = 0;
        {
            CTavrikDoc::StepScope step(doc, "Nothing");
            c.inside(step.Image());
            // Editors set the flag without knowing whether anything changed. Inside a step the
            // call must not decide anything by itself.
            doc.SetModifiedFlag();
            EXPECT_EQ(stateChanges, 0);  // nothing is told while the step is open
        }
        EXPECT_EQ(doc.IsModified(), modified);
        EXPECT_TRUE(doc.CanUndo());
        EXPECT_EQ(doc.UndoName(), "A");
        EXPECT_FALSE(doc.CanRedo());
        // Whatever was held back has been told by now, with Undo available again.
        doc.Undo();
        EXPECT_EQ(doc.Image().GetSquelch(), 5);
        doc.Redo();
        // Going back and forth must end with the same flag as before, so the empty step has not
        // moved the saved position either.
        EXPECT_EQ(doc.IsModified(), modified);
    }
}

TEST_F(UndoTest, AStepThatChangesBytesIsToldOnceWhenItCloses) {
    ASSERT_TRUE(doc.Store(folder.File("saved.8Q")));
    stateChanges = 0;
    bool undoSeenByListener = false;
    // Looks at CanUndo from inside the call. This proves that the step is already in the history
    // when the listeners are told, as a menu that updates itself there needs.
    doc.AddStateListener([&] { undoSeenByListener = doc.CanUndo(); });
    {
        CTavrikDoc::StepScope step(doc, "Vox");
        step.Image().SetVox(3);
        doc.SetModifiedFlag();
        EXPECT_FALSE(doc.IsModified());  // decided when the step closes
    }
    // One notice in all, although the step both changed the image and set the flag.
    EXPECT_EQ(stateChanges, 1);
    EXPECT_TRUE(undoSeenByListener);
    EXPECT_TRUE(doc.IsModified());
}

}  // namespace
}  // namespace tavrik
