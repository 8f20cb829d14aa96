// Asks GDI for faces, installed and missing ones, under every character
// set, weight, slant and pitch and family, and prints what it picked: the
// face name (GetTextFaceA), the style and full name and the character set
// (GetOutlineTextMetricsA), one tab-separated line a request, Shift-JIS.
// Where the FreeType rasteriser's face mapping was learnt from:
//   wine-run gdi_face_probe.exe [FACE...]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// These are the requests made when no FACE is given. They mix real names with a missing one, an
// empty one, and spellings of one face that differ in case or spacing, so that each kind of lookup
// shows in the output.
const char* const kFaces[] = {"No Such Face",
                              "Kadenza-Gothic-W6-JP",
                              "MS UI Gothic",
                              "MS Mincho",
                              "Arial",
                              "Times New Roman",
                              "Courier New",
                              "DejaVu Sans",
                              "DejaVu Sans Bold",
                              "dejavu SANS",
                              "DejaVuSans",
                              "IPAGothic",
                              "IPAPGothic",
                              "Liberation Sans",
                              "Liberation Sans Narrow",
                              "",
                              "IPA\x83\x53\x83\x56\x83\x62\x83\x4E"};
const BYTE kCharSets[] = {ANSI_CHARSET,   SHIFTJIS_CHARSET, DEFAULT_CHARSET,
                          SYMBOL_CHARSET, GB2312_CHARSET,   RUSSIAN_CHARSET,
                          GREEK_CHARSET};
// The low two bits ask for a pitch and the high four for a family: 0x31 is FIXED_PITCH with
// FF_MODERN.
const BYTE kPitchAndFamilies[] = {0x00, 0x01, 0x02, 0x11, 0x12, 0x21,
                                  0x22, 0x31, 0x32, 0x42, 0x52};

void Probe(HDC dc, const char* face, BYTE charSet, LONG weight, BYTE italic,
           BYTE pitchAndFamily) {
  LOGFONTA lf{};
  // A negative height asks for the character height, not the cell height, so the em is 1024 units.
  lf.lfHeight = -1024;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfCharSet = charSet;
  lf.lfPitchAndFamily = pitchAndFamily;
  // LOGFONTA holds 31 bytes and the terminator; a longer name is cut here, while the printed line
  // still shows it whole.
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ previous = SelectObject(dc, font);
  char picked[LF_FACESIZE] = "";
  GetTextFaceA(dc, LF_FACESIZE, picked);
  // Called without a buffer, it returns the bytes needed, including the name strings that follow
  // the structure.
  std::vector<char> metrics(GetOutlineTextMetricsA(dc, 0, nullptr) + 1);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(metrics.data());
  const bool measured = metrics.size() > sizeof *otm &&
                        GetOutlineTextMetricsA(dc, metrics.size(), otm) != 0;
  // GDI types these fields as pointers, but they hold byte offsets from the start of the
  // structure.
  const auto name = [&](PSTR offset) {
    return measured ? metrics.data() + reinterpret_cast<size_t>(offset) : "-";
  };
  std::printf("%s\t%u\t%ld\t%u\t0x%02X\t%s\t%s\t%s\t%d\n", face, charSet,
              weight, italic, pitchAndFamily, picked, name(otm->otmpStyleName),
              name(otm->otmpFaceName),
              measured ? otm->otmTextMetrics.tmCharSet : -1);
  // The font has to leave the DC first, as GDI does not delete a selected object properly.
  SelectObject(dc, previous);
  DeleteObject(font);
}

}  // namespace

int main(int argc, char** argv) {
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<const char*> faces(std::begin(kFaces), std::end(kFaces));
  // Faces on the command line replace the built-in list; they do not add to it.
  if (argc > 1) faces.assign(argv + 1, argv + argc);
  std::printf(
      "face\tcharset\tweight\titalic\tpitch\tpicked\tstyle\tfull\tcs\n");
  // Each face gives 7 * 11 * 2 * 2 = 308 lines, so the 17 built-in ones give 5236 after the
  // header.
  for (const char* face : faces)
    for (BYTE charSet : kCharSets)
      for (BYTE pitchAndFamily : kPitchAndFamilies)
        for (LONG weight : {FW_NORMAL, FW_BOLD})
          for (BYTE italic : {0, 1})
            Probe(dc, face, charSet, weight, italic, pitchAndFamily);
  DeleteDC(dc);
  return 0;
}
