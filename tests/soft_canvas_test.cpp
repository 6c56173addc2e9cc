// The software canvas: background wrap, colour key, clipping, labels and the bitmap reader.
#include "shell/soft/soft_canvas.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/soft/label_font.h"
#include "support/fixture_pictures.h"

namespace {

// Tests register their own sprite pictures under this number before Open; SetUp never adds it, so
// the missing-picture test finds nothing there.
constexpr uint16_t kProbe = 200;  // a picture number of the tests' own

// Each test starts with its own picture table holding an 800 x 600 background under
// IDB_BACKGROUND, and a heap canvas and back buffer.
class SoftCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures.Add(IDB_BACKGROUND, MakeBitmapResource(800, 600, BackgroundFixtureColour));
    canvas = std::make_unique<FrameCanvas>();
    back = std::make_unique<BackBuffer>();
  }
  // Tests that add a picture do so before calling Open.
  void Open() { OpenFrameCanvas(*canvas, pictures.Table(), *back); }
  void TearDown() override {
    // The pixels check keeps TearDown from releasing a canvas that holds no pixels.
    if (canvas->pixels) ReleaseFrameCanvas(*canvas);
  }
  // Fill and CountPixels go through canvas->pixels while At reads the back buffer; the tests rely
  // on these being the same pixels once the canvas is open. Rows are 800 wide, so (10, 10) is
  // index 8010.
  Pixel At(int32_t x, int32_t y) const { return (*back)[static_cast<size_t>(y) * 800 + x]; }
  void Fill(Pixel colour) { std::fill(canvas->pixels, canvas->pixels + 800 * 600, colour); }
  int CountPixels(Pixel colour) const {
    return static_cast<int>(std::count(canvas->pixels, canvas->pixels + 800 * 600, colour));
  }

  FixtureResources pictures;
  std::unique_ptr<FrameCanvas> canvas;
  std::unique_ptr<BackBuffer> back;
};

// Drawn afresh, and from a kept background (converted at its first frame, then reused).
TEST_F(SoftCanvasTest, BackgroundColumnCShowsPictureColumnCMinusSModulo800) {
  // Shared by every iteration: the first kept drawing converts the background, and later ones
  // reuse it after other shifts.
  BackgroundPixels kept;
  // -800 is a full wrap back to shift 0, and the closing 0 checks the kept background again after
  // all the other shifts.
  for (const int32_t s : {0, -1, -400, -799, -800, -3, 0}) {
    SCOPED_TRACE(s);
    Open();
    // Pure red first, so any pixel the background leaves undrawn counts as wrong.
    Fill(kPureRed);
    DrawBackground(*canvas, s);
    int wrong = 0;
    for (int32_t y = 0; y < 600; ++y) {
      for (int32_t x = 0; x < 800; ++x) {
        // For s = -3 and x = 799, ((802 % 800) + 800) % 800 = 2, so the last column shows picture
        // column 2.
        wrong += At(x, y) != BackgroundFixtureColour(((x - s) % 800 + 800) % 800, y);
      }
    }
    // wrong is not reset, so the kept-background check below counts the mismatches of both
    // drawings.
    EXPECT_EQ(wrong, 0);
    ReleaseFrameCanvas(*canvas);

    OpenFrameCanvas(*canvas, pictures.Table(), *back, &kept);
    Fill(kPureRed);
    DrawBackground(*canvas, s);
    for (int32_t y = 0; y < 600; ++y) {
      for (int32_t x = 0; x < 800; ++x) {
        wrong += At(x, y) != BackgroundFixtureColour(((x - s) % 800 + 800) % 800, y);
      }
    }
    EXPECT_EQ(wrong, 0) << "from the kept background";
    ReleaseFrameCanvas(*canvas);
  }
}

// One kept background through pictures from other bytes: each frame is the one drawn afresh,
// a narrower background's black margin included.
TEST_F(SoftCanvasTest, AKeptBackgroundFollowsThePictureItIsDrawnFrom) {
  // other has the same size but different colours; narrow is only 500 wide.
  FixtureResources other, narrow;
  other.Add(IDB_BACKGROUND, MakeBitmapResource(800, 600, [](int32_t x, int32_t y) {
              return PixelRgb(static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3), 0x40);
            }));
  narrow.Add(IDB_BACKGROUND, MakeBitmapResource(500, 600, BackgroundFixtureColour));
  const struct {
    const char* name;
    const FixtureResources* pictures;
  } kFrames[] = {
      {"first", &pictures}, {"other", &other}, {"narrow", &narrow}, {"first again", &pictures}};
  BackgroundPixels kept;
  auto fromKept = std::make_unique<BackBuffer>();
  // Each frame is drawn afresh into back and through kept into fromKept at the same shift, and the
  // two whole buffers must match; the order first, other, narrow, first again makes kept follow
  // the bytes as they change and change back.
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(frame.name);
    OpenFrameCanvas(*canvas, frame.pictures->Table(), *back);
    DrawBackground(*canvas, -250);
    ReleaseFrameCanvas(*canvas);
    OpenFrameCanvas(*canvas, frame.pictures->Table(), *fromKept, &kept);
    DrawBackground(*canvas, -250);
    ReleaseFrameCanvas(*canvas);
    EXPECT_TRUE(*fromKept == *back);
  }
}

TEST_F(SoftCanvasTest, OnlyPureRedIsLeftOut) {
  // Only index 0 is pure red; the others differ by one in a single channel, or are a darker red.
  const Pixel colours[] = {kPureRed, PixelRgb(254, 0, 0), PixelRgb(255, 1, 0), PixelRgb(255, 0, 1),
                           PixelRgb(128, 0, 0)};
  // A 5 x 1 picture whose column x has colours[x].
  pictures.Add(kProbe, MakeBitmapResource(5, 1, [&](int32_t x, int32_t) { return colours[x]; }));
  Open();
  Fill(0x123456);
  const SpriteSize size = DrawSprite(*canvas, static_cast<SpriteId>(kProbe), 10, 10);
  EXPECT_EQ(size.width, 5);
  EXPECT_EQ(size.height, 1);
  // The pure-red pixel is left out, so the fill shows through.
  EXPECT_EQ(At(10, 10), 0x123456u);
  for (int32_t x = 1; x < 5; ++x)
    EXPECT_EQ(At(10 + x, 10), colours[x]) << x;
}

// A 30 x 20 sprite (one-pixel pure-red border) against each edge, and wholly off each edge.
TEST_F(SoftCanvasTest, SpritesClipAtEveryEdgeAndStillReportTheirSize) {
  const Pixel ink = PixelRgb(0, 200, 100);
  pictures.Add(kProbe, MakeFigure(30, 20, ink));
  struct Case {
    int32_t x, y;
    int visible;  // figure pixels that land on the canvas (the border never draws)
  };
  // For x = -20 the figure's inner columns are -19..8, and 0..8 land on the canvas: 9 columns by
  // all 18 rows. At x = 790 they are 791..818, of which 791..799 land. The last case draws at
  // extreme coordinates and must still draw nothing.
  const Case cases[] = {
      {100, 100, 28 * 18}, {-20, 100, 9 * 18}, {790, 100, 9 * 18}, {100, -10, 28 * 9},
      {100, 590, 28 * 9},  {-20, -10, 9 * 9},  {790, 590, 9 * 9},  {800, 100, 0},
      {100, 600, 0},       {-30, 100, 0},      {100, -20, 0},      {-2000000000, 2000000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    Open();
    Fill(0);
    const SpriteSize size = DrawSprite(*canvas, static_cast<SpriteId>(kProbe), c.x, c.y);
    // The size is the picture's whole size even when clipped or wholly off the canvas.
    EXPECT_EQ(size.width, 30);
    EXPECT_EQ(size.height, 20);
    EXPECT_EQ(CountPixels(ink), c.visible);
    if (c.visible > 0) {
      // The first figure pixel clamped into the canvas: for x = -20, -19 clamps to 0, which is
      // figure column 19 and still ink.
      const int32_t innerX = std::clamp(c.x + 1, 0, 799), innerY = std::clamp(c.y + 1, 0, 599);
      EXPECT_EQ(At(innerX, innerY), ink);  // the figure starts where it should
    }
    ReleaseFrameCanvas(*canvas);
  }
}

TEST_F(SoftCanvasTest, AMissingPictureDrawsNothingAndReportsNoSize) {
  Open();
  Fill(7);
  const SpriteSize size = DrawSprite(*canvas, static_cast<SpriteId>(kProbe), 0, 0);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  // A batch opened on a missing picture still takes draw and close calls and writes nothing.
  OpenSpriteBatch(*canvas, static_cast<SpriteId>(kProbe));
  DrawSpriteBatch(*canvas, 10, 10);
  CloseSpriteBatch(*canvas);
  EXPECT_EQ(CountPixels(7), 800 * 600);
}

TEST_F(SoftCanvasTest, ABatchDrawsLikeDrawSprite) {
  const Pixel ink = PixelRgb(250, 160, 20);
  // With its pure-red border, an 11 x 11 figure has 9 x 9 = 81 ink pixels.
  pictures.Add(kProbe, MakeFigure(11, 11, ink));
  Open();
  Fill(0);
  OpenSpriteBatch(*canvas, static_cast<SpriteId>(kProbe));
  DrawSpriteBatch(*canvas, 100, 100);
  // Inner columns 796..804 keep 796..799 and inner rows -4..4 keep 0..4.
  DrawSpriteBatch(*canvas, 795, -5);
  CloseSpriteBatch(*canvas);
  EXPECT_EQ(CountPixels(ink), 81 + 4 * 5);  // 4 columns x 5 rows of the second show
  EXPECT_EQ(At(101, 101), ink);
  // (100, 100) is the left-out border, so it keeps the fill.
  EXPECT_EQ(At(100, 100), 0u);
  EXPECT_EQ(At(796, 0), ink);
}

TEST_F(SoftCanvasTest, LabelIsWhiteOnAnOpaqueBoxCentredOnX) {
  Open();
  Fill(0);
  // LabelText is a writable buffer in the canvas; the label is copied there and drawn from it.
  std::strcpy(LabelText(*canvas), "-12");
  DrawLabel(*canvas, LabelText(*canvas), 400, 10);
  // Three glyphs make a 24 x 16 box from x 388 to 411, rows 10 to 25.
  EXPECT_EQ(CountPixels(kLabelInk) + CountPixels(kLabelBox), 24 * 16);
  EXPECT_GT(CountPixels(kLabelInk), 0);
  // Glyph row r has one bit per column, highest first, so column c is bit 0x80 >> c.
  for (int32_t r = 0; r < kGlyphHeight; ++r) {
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t c = 0; c < kGlyphWidth; ++c) {
        const bool ink = GlyphRow(static_cast<unsigned char>("-12"[i]), r) & (0x80 >> c);
        ASSERT_EQ(At(388 + i * 8 + c, 10 + r), ink ? kLabelInk : kLabelBox);
      }
    }
  }
}

TEST_F(SoftCanvasTest, LabelsClipAtTheEdges) {
  Open();
  Fill(0);
  DrawLabel(*canvas, "999999", 0, -8);  // box -24..23 x -8..7
  DrawLabel(*canvas, "999999", 800, 595);
  // Six glyphs are 48 wide: the first box keeps columns 0..23 and rows 0..7, and the second spans
  // 776..823, keeping 776..799 and rows 595..599.
  EXPECT_EQ(CountPixels(kLabelInk) + CountPixels(kLabelBox), 24 * 8 + 24 * 5);
  // Just right of the first clipped box, so it keeps the fill.
  EXPECT_EQ(At(24, 0), 0u);
}

TEST_F(SoftCanvasTest, PresentCopiesTheFrameToTheTargetOriginAndClips) {
  Open();
  DrawBackground(*canvas, -3);
  // Both targets start at 1, so pixels that Present leaves alone can be told apart.
  std::vector<Pixel> small(300 * 200, 1), large(900 * 700, 1);
  Present(*back, {small.data(), 300, 300, 200});
  Present(*back, {large.data(), 900, 900, 700});
  EXPECT_EQ(small[0], At(0, 0));
  EXPECT_EQ(small[199 * 300 + 299], At(299, 199));
  EXPECT_EQ(large[599 * 900 + 799], At(799, 599));
  EXPECT_EQ(large[599 * 900 + 800], 1u);  // beyond the scene the target keeps what it had
  EXPECT_EQ(large[600 * 900], 1u);
}

// Anything but a well-formed 24-bit bottom-up bitmap is "cannot be found".
TEST(BitmapReaderTest, RejectsMalformedPicturesWithoutReadingPastTheBytes) {
  // Five pixels of three bytes are 15, rounded up to a multiple of 4 per row.
  const std::vector<unsigned char> good = MakeFigure(5, 3, PixelRgb(1, 2, 3));  // stride 16
  // Copies the good bitmap and overwrites bytes at an offset into its 40-byte info header: 0
  // header size, 4 width, 8 height, 12 planes, 14 bits per pixel, 16 compression, 32 colours used.
  auto patched = [&](size_t at, std::initializer_list<unsigned char> bytes) {
    std::vector<unsigned char> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
    return copy;
  };
  struct Case {
    const char* fault;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", std::vector<unsigned char>(good.begin(), good.begin() + 39)},
      {"last row cut short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"header size 12", patched(0, {12})},
      {"header size 124", patched(0, {124})},
      {"zero width", patched(4, {0, 0, 0, 0})},
      {"negative width", patched(4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"zero height", patched(8, {0, 0, 0, 0})},
      {"top-down rows", patched(8, {0xFD, 0xFF, 0xFF, 0xFF})},
      {"huge width", patched(4, {0, 0, 0, 0x40})},
      {"two planes", patched(12, {2})},
      {"32 bits", patched(14, {32})},
      {"8 bits", patched(14, {8})},
      {"compressed", patched(16, {3})},
      {"colour table past the end", patched(32, {4})},
      {"absurd colour table", patched(32, {0xFF, 0xFF, 0xFF, 0xFF})},
  };
  BitmapView view;
  // The unpatched bitmap reads, so each refusal below comes from its one change.
  EXPECT_TRUE(ReadBitmap(good, view));
  EXPECT_EQ(view.width, 5);
  EXPECT_EQ(view.height, 3);
  for (const Case& c : cases) {
    // An exact-size heap copy, so a read past the end is an AddressSanitizer report.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size() + 1]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    EXPECT_FALSE(ReadBitmap({exact.get(), c.bytes.size()}, view)) << c.fault;
  }
}

TEST(BitmapReaderTest, RowsAreStoredBottomUpAndSkipAColourTable) {
  // Red is 10 * (y + 1) and blue is x, so each row and column can be told apart.
  std::vector<unsigned char> bytes = MakeBitmapResource(2, 2, [](int32_t x, int32_t y) {
    return PixelRgb(10 * (y + 1), 0, static_cast<uint8_t>(x));
  });
  // Byte 32 is the colour count; the four inserted bytes after the 40-byte header push the rows
  // back, and the reader must skip them.
  bytes[32] = 1;  // one colour-table entry before the rows
  bytes.insert(bytes.begin() + 40, {9, 9, 9, 0});
  BitmapView view;
  // Row(0) is the picture's top row even though the file stores it last. Each pixel is blue,
  // green, red, so Row(1)[3] is column 1's blue, x = 1.
  ASSERT_TRUE(ReadBitmap(bytes, view));
  EXPECT_EQ(view.Row(0)[2], 10);  // top row, red byte
  EXPECT_EQ(view.Row(1)[2], 20);
  EXPECT_EQ(view.Row(1)[3], 1);  // second pixel, blue byte
}

}  // namespace
