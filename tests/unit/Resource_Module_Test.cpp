// Resource_Module: lookup in a fixture module the test writes itself, the
// failures of damaged or foreign files, and the generated library's movies
// played through Qt's GIF reader (what the movie control uses).
#include "platform/Resource_Module.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMovie>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Copies each character as one byte, so expectations compare directly with what Read returns and
// nothing is re-encoded.
std::vector<uint8_t> Bytes_Of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Reads every byte in binary mode, so the damage tests can search and edit the archive exactly as
// it lies on disk.
std::vector<uint8_t> Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file is truncated before writing, so writing a spoiled copy over an existing archive leaves
// no old tail behind it.
void Write_File(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Text that deflates well but is not one repeated byte.
std::vector<uint8_t> Compressible_Payload() {
  std::string text;
  // The number cycles through i*37 % 1009: i = 0 gives 0, i = 1 gives 37, and i = 28 gives 1036 %
  // 1009 = 27. The 2000 lines differ, so a shuffled or cut-short inflate fails the byte
  // comparison, yet they repeat enough to deflate well.
  for (int i = 0; i < 2000; ++i) text += "outline point " + std::to_string(i * 37 % 1009) + ";\n";
  return Bytes_Of(text);
}

// Stored_Name goes to libzip unchanged, so its case and its one slash are exactly what lookup must
// fold and split. Deflate chooses between compressing and storing.
struct Fixture_Entry {
  std::string Stored_Name; // "TYPE/NAME" as written
  std::vector<uint8_t> Bytes;
  bool Deflate;
};

class Resource_Module_Fixture : public testing::Test {
 protected:
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string.
  // Each test gets a fresh folder, so no fixture sees another test's files.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "resource_module_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder_ = pattern;
  }
  // Removal errors are ignored, so a leftover FIFO or a stubborn file cannot fail a test that
  // already passed.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(Folder_, ignored);
  }

  // Entries are added in the given order, and the Names test relies on that archive order.
  // zip_source_buffer with freep 0 neither copies nor frees the bytes. libzip reads them only at
  // zip_close, so `entries` must stay alive until this method returns.
  fs::path Write_Module(const std::string& file_name, const std::vector<Fixture_Entry>& entries) {
    const fs::path path = Folder_ / file_name;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive, nullptr);
    // The path is still returned on failure, so the caller's Open reports the missing archive
    // instead of this helper crashing.
    if (archive == nullptr) return path;
    for (const Fixture_Entry& entry : entries) {
      zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
      const zip_int64_t index = zip_file_add(archive, entry.Stored_Name.c_str(), source, ZIP_FL_ENC_UTF_8);
      EXPECT_GE(index, 0) << entry.Stored_Name;
      // Compression is chosen per entry after it is added, using the index zip_file_add gave.
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                               entry.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // zip_close is where the archive is actually written to disk. A non-zero result means the file
    // may be incomplete.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
  }

  // The standard fixture: pictures, texts and a movie, mixed case.
  fs::path Write_Standard_Module() {
    // "JPEG" and "jpeg" entries sit side by side to check that types are folded together. README
    // has no slash and so belongs to no type. BCKGRND and the text payload are deflated; the rest
    // are stored.
    return Write_Module("library.bioTarvik", {
                                                 {"JPEG/Texx_01", Bytes_Of("first skin"), false},
                                                 {"SWF/Flash_01", Bytes_Of("movie one"), false},
                                                 {"JPEG/BCKGRND", Bytes_Of("background"), true},
                                                 {"TXT_DATA/txt_001", Compressible_Payload(), true},
                                                 {"jpeg/Starburst_02", Bytes_Of("star two"), false},
                                                 {"README", Bytes_Of("no type"), false},
                                             });
  }

  fs::path Folder_;
};

TEST_F(Resource_Module_Fixture, Lookup_Ignores_Case_Of_Type_And_Name) {
  const auto module = Resource_Module::Open(Write_Standard_Module().string());
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* Why;
    const char* Type;
    const char* Name;
    std::string Expected;
  };
  const Case cases[] = {
      {"exact", "JPEG", "Texx_01", "first skin"},
      {"lower-case type", "jpeg", "Texx_01", "first skin"},
      {"upper-case name", "SWF", "FLASH_01", "movie one"},
      {"mixed case both", "sWf", "fLaSh_01", "movie one"},
      {"stored lower-case type", "JPEG", "Starburst_02", "star two"},
      {"deflated entry", "Jpeg", "bckgrnd", "background"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // Has and Read are checked together, so both agree for every spelling of type and name.
    EXPECT_TRUE(module->Has(c.Type, c.Name));
    const auto bytes = module->Read(c.Type, c.Name);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, Bytes_Of(c.Expected));
  }
  // The long deflated payload is compared with a freshly generated copy, which proves that
  // inflating returns the full length in order.
  EXPECT_EQ(module->Read("TXT_DATA", "TXT_001"), Compressible_Payload());
}

TEST_F(Resource_Module_Fixture, Missing_Resources_Are_Absent) {
  const auto module = Resource_Module::Open(Write_Standard_Module().string());
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* Why;
    const char* Type;
    const char* Name;
  };
  // "Texx_0" is a prefix of a stored name, so a prefix match would wrongly hit it. An empty type
  // must not match an entry stored without a slash.
  const Case cases[] = {
      {"unknown name", "JPEG", "Texx_02"},
      {"name under another type", "SWF", "Texx_01"},
      {"unknown type", "TGA", "FONTLINES"},
      {"entry without a type folder", "", "README"},
      {"name prefix only", "JPEG", "Texx_0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_FALSE(module->Has(c.Type, c.Name));
    EXPECT_EQ(module->Read(c.Type, c.Name), std::nullopt);
  }
}

TEST_F(Resource_Module_Fixture, Names_Lists_One_Type_In_Archive_Order_As_Stored) {
  const auto module = Resource_Module::Open(Write_Standard_Module().string());
  ASSERT_NE(module, nullptr);
  // Names returns names as stored, not in the query's case, and in archive order. The
  // lower-case-typed Starburst_02 is listed with the JPEG entries.
  EXPECT_EQ(module->Names("jpeg"), (std::vector<std::string>{"Texx_01", "BCKGRND", "Starburst_02"}));
  EXPECT_EQ(module->Names("SWF"), (std::vector<std::string>{"Flash_01"}));
  EXPECT_TRUE(module->Names("POINTS").empty());
  // Path gives back the path exactly as it was passed to Open.
  EXPECT_EQ(module->Path(), (Folder_ / "library.bioTarvik").string());
}

TEST_F(Resource_Module_Fixture, Unreadable_File_Gives_No_Module_And_A_Reason) {
  const fs::path good = Write_Standard_Module();
  const std::vector<uint8_t> whole = Read_File(good);
  Write_File(Folder_ / "text.dtexx", Bytes_Of("[Skin]\nName=not an archive\n"));
  Write_File(Folder_ / "empty.dtexx", {});
  // The first half keeps the local headers but loses the central directory at the end of the file,
  // so Open must fail rather than scan entries one by one.
  Write_File(Folder_ / "truncated.dtexx", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  struct Case {
    const char* Why;
    const char* File;
  };
  const Case cases[] = {
      {"missing file", "missing.bioTarvik"},
      {"text file", "text.dtexx"},
      {"empty file", "empty.dtexx"},
      {"archive cut in half", "truncated.dtexx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const std::string path = (Folder_ / c.File).string();
    std::string error;
    EXPECT_EQ(Resource_Module::Open(path, &error), nullptr);
    // The message must name the path and say more: the length check demands at least 20 characters
    // beyond the path, so a message that is only the path fails.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_GT(error.size(), path.size() + 20) << error;
    // The same file opened without an error pointer must also give nullptr, which proves that a
    // null output argument is accepted.
    EXPECT_EQ(Resource_Module::Open(path), nullptr); // no error string wanted
  }
  std::string missing;
  Resource_Module::Open((Folder_ / "missing.bioTarvik").string(), &missing);
  EXPECT_NE(missing.find("does not exist"), std::string::npos) << missing;
  // A pack that is a named pipe is refused at once, saying what it is.
  const fs::path pipe = Folder_ / "pipe.dtexx";
  // Opening a FIFO for reading would block until a writer appears, so Open must judge it by its
  // file type before opening it. The exact wording is pinned here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::string refused;
  EXPECT_EQ(Resource_Module::Open(pipe.string(), &refused), nullptr);
  EXPECT_EQ(refused, "cannot open resource module \"" + pipe.string() + "\": a named pipe, not a regular file");
}

TEST_F(Resource_Module_Fixture, Damaged_Entry_Reads_As_Nothing_And_Spares_The_Others) {
  enum class Spoil { Data, Local_Header };
  struct Case {
    const char* Why;
    bool Deflate;
    Spoil Where;
  };
  const Case cases[] = {
      {"stored entry, checksum fails", false, Spoil::Data},
      {"deflated entry, data corrupt", true, Spoil::Data},
      {"entry header points past its data", true, Spoil::Local_Header},
  };
  const std::string damaged_name = "TGA/FONTLINES";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // The same file name is reused in each case. Write_Module truncates it, so every case starts
    // from a clean archive.
    const fs::path path = Write_Module("damaged.bioTarvik", {
                                                                {damaged_name, Compressible_Payload(), c.Deflate},
                                                                {"POINTS/pApp_X", Bytes_Of("12 34\n56 78\n"), false},
                                                            });
    // The entry's data as stored, to find it in the file.
    std::vector<uint8_t> stored;
    {
      zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
      ASSERT_NE(archive, nullptr);
      // ZIP_FL_COMPRESSED yields the entry's raw bytes (still deflated when Deflate is set), which
      // is the exact byte run to search for in the file.
      zip_file_t* raw = zip_fopen(archive, damaged_name.c_str(), ZIP_FL_COMPRESSED);
      ASSERT_NE(raw, nullptr);
      stored.resize(1 << 20);
      // The buffer starts at 1 MiB and shrinks to the count zip_fread reports.
      stored.resize(static_cast<size_t>(zip_fread(raw, stored.data(), stored.size())));
      zip_fclose(raw);
      zip_discard(archive);
    }
    std::vector<uint8_t> file = Read_File(path);
    size_t spoil_at = 0;
    size_t spoil_bytes = 16;
    if (c.Where == Spoil::Data) {
      const auto at = std::search(file.begin(), file.end(), stored.begin(), stored.end());
      ASSERT_NE(at, file.end());
      // 16 bytes in the middle of the data are spoiled. A stored entry keeps its shape but fails
      // its CRC; a deflated entry becomes a corrupt stream.
      spoil_at = static_cast<size_t>(at - file.begin()) + stored.size() / 2;
    } else {
      // The local header (30 fixed bytes, then the name) is the first place
      // the name appears; the central directory comes later. Its last four
      // fixed bytes give the lengths of name and extra field, which place
      // the data.
      const auto at = std::search(file.begin(), file.end(), damaged_name.begin(), damaged_name.end());
      ASSERT_NE(at, file.end());
      ASSERT_GE(at - file.begin(), 30);
      // The four bytes before the name are the name-length and extra-length fields (offsets 26 to
      // 29 of the 30-byte header). Spoiling them moves where a reader thinks the data begins.
      spoil_at = static_cast<size_t>(at - file.begin()) - 4;
      spoil_bytes = 4;
    }
    // XOR with a non-zero mask changes every byte it touches, so the damage is certain.
    for (size_t i = 0; i < spoil_bytes; ++i) file[spoil_at + i] ^= 0x5A;
    Write_File(path, file);

    std::string error;
    const auto module = Resource_Module::Open(path.string(), &error);
    ASSERT_NE(module, nullptr) << error;
    // Has still succeeds because the central directory is intact. Only Read of the spoiled entry
    // fails, and the neighbouring entry still reads back whole.
    EXPECT_TRUE(module->Has("TGA", "FONTLINES"));
    EXPECT_EQ(module->Read("TGA", "FONTLINES"), std::nullopt);
    EXPECT_EQ(module->Read("POINTS", "pApp_X"), Bytes_Of("12 34\n56 78\n"));
  }
}

// An entry past the size cap is refused like a damaged one, whether the
// archive says so or only the inflating data shows it, and the others stay
// readable. The lie is made by editing the sizes of a small entry in both
// its local header and the central directory.
TEST_F(Resource_Module_Fixture, An_Entry_Past_The_Size_Cap_Is_Refused_Before_It_Fills_The_Memory) {
  // Zeros deflate to almost nothing: 80 MB inflate from about 80 kB.
  const std::vector<uint8_t> zeros(static_cast<size_t>(Resource_Entry_Max_Bytes) + (16 << 20), 0);
  // The zeros are 16 MiB past Resource_Entry_Max_Bytes, so an entry sized by the cap alone would
  // overflow it. The small stored entry checks that the refusal stays local to one entry.
  const fs::path honest = Write_Module("honest.dtexx", {{"JPEG/Texx_01", zeros, true},
                                                         {"JPEG/Texx_02", Bytes_Of("small"), false}});
  // Proves the archive is tiny, so the cap must act on inflated size, not on file size.
  ASSERT_LT(fs::file_size(honest), 1u << 20);
  std::string error;
  auto module = Resource_Module::Open(honest.string(), &error);
  ASSERT_NE(module, nullptr) << error;
  // The same error string is reused; it must now carry the cap message.
  EXPECT_EQ(module->Read("JPEG", "Texx_01", &error), std::nullopt);
  EXPECT_NE(error.find("more than a resource may hold"), std::string::npos) << error;
  EXPECT_EQ(module->Read("JPEG", "Texx_02"), Bytes_Of("small"));

  // The same data claiming to be 1000 bytes: reading stops at the claim.
  std::vector<uint8_t> file = Read_File(honest);
  const std::string name = "JPEG/Texx_01";
  int edited = 0;
  for (auto at = std::search(file.begin(), file.end(), name.begin(), name.end()); at != file.end();
       at = std::search(at + 1, file.end(), name.begin(), name.end())) {
    const size_t n = static_cast<size_t>(at - file.begin());
    // Local header: uncompressed size 8 bytes before the name's length
    // field (offset 22 of 30); central header: offset 24 of 46.
    const size_t size_at = file[n - 30] == 'P' && file[n - 29] == 'K' && file[n - 28] == 3 ? n - 30 + 22 : n - 46 + 24;
    // Writes 1000 as a little-endian 32-bit value: 0xE8 + 0x03 * 256 = 1000.
    file[size_at] = 0xE8, file[size_at + 1] = 0x03, file[size_at + 2] = 0, file[size_at + 3] = 0;
    ++edited;
  }
  // The name must appear exactly twice, once in its local header and once in the central
  // directory, or the edit missed a copy.
  ASSERT_EQ(edited, 2);
  Write_File(Folder_ / "lying.dtexx", file);
  module = Resource_Module::Open((Folder_ / "lying.dtexx").string(), &error);
  ASSERT_NE(module, nullptr) << error;
  // The entry now claims 1000 bytes but inflates to far more, so Read must give nothing. The
  // honest small entry is still readable.
  EXPECT_EQ(module->Read("JPEG", "Texx_01"), std::nullopt);
  EXPECT_EQ(module->Read("JPEG", "Texx_02"), Bytes_Of("small"));
}

// The movies of the generated library, as the preview fallback and the About
// page play them.
TEST(Resource_Library_Movies, Every_Movie_Is_A_Looping_320x240_Animation) {
  // The test reads the built library from the install tree named by this variable, not from a
  // fixture.
  const char* tree = std::getenv("GLOWSAVER_TREE");
  ASSERT_NE(tree, nullptr) << "GLOWSAVER_TREE must name the built install tree";
  const std::string library = (fs::path(tree) / "Plugins" / "ServiceFullSet.bioTarvik").string();
  std::string error;
  const auto module = Resource_Module::Open(library, &error);
  ASSERT_NE(module, nullptr) << error;

  int argc = 1;
  char program[] = "resource_module_test";
  char* argv[] = {program, nullptr};
  // Without a display Qt would fail to start, so the offscreen platform is used unless the caller
  // already chose one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps a reference to argc, which is why argc is a local that outlives app.
  QGuiApplication app(argc, argv); // QMovie keeps its frames as pixmaps

  const char* names[] = {"Flash_01",      "Flash_02",      "Flash_03",      "Flash_tunnel",
                         "Flash_Star_01", "Flash_Star_02", "Flash_Star_03", "Flash_Star_04",
                         "Flash_Star_05", "Flash_Star_06", "Flash_Star_07"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const auto bytes = module->Read("SWF", name);
    ASSERT_TRUE(bytes.has_value());
    const QByteArray data(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));

    QBuffer buffer;
    buffer.setData(data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer);
    // canRead detects the format from the content, so the format check that follows is meaningful.
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.format(), "gif");
    EXPECT_EQ(reader.loopCount(), -1); // loops forever
    // The frame count is read before decoding, then compared with the number of frames actually
    // read.
    const int count = reader.imageCount();
    EXPECT_GT(count, 1);
    std::vector<QImage> frames;
    while (reader.canRead()) {
      QImage frame = reader.read();
      ASSERT_FALSE(frame.isNull()) << "frame " << frames.size() << ": " << reader.errorString().toStdString();
      EXPECT_EQ(frame.size(), QSize(320, 240));
      // Delays are in milliseconds; 40 to 60 pins each frame near 20 per second.
      EXPECT_GE(reader.nextImageDelay(), 40);
      EXPECT_LE(reader.nextImageDelay(), 60);
      frames.push_back(std::move(frame));
    }
    EXPECT_EQ(static_cast<int>(frames.size()), count);
    ASSERT_GT(frames.size(), 1u);
    // Comparing the first frame with the middle one catches a movie whose frames are all the same.
    EXPECT_NE(frames.front(), frames[frames.size() / 2]) << "the movie does not move";

    // A second buffer is used because the reader has already consumed the first one.
    QBuffer movie_buffer;
    movie_buffer.setData(data);
    QMovie movie(&movie_buffer);
    ASSERT_TRUE(movie.isValid());
    EXPECT_EQ(movie.frameCount(), count);
    // Steps through every frame the movie reports, so a frame QMovie cannot decode fails by its
    // index.
    for (int f = 0; f < count; ++f) {
      ASSERT_TRUE(movie.jumpToNextFrame()) << "frame " << f;
      EXPECT_EQ(movie.currentImage().size(), QSize(320, 240)) << "frame " << f;
    }
  }
}

} // namespace
