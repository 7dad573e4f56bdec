// bench-far3: one handled BackSpace of the interface-3 dentaro.dll, in
// documents of 10^3 to 10^6 lines whose only shallower line is the first, so
// the search examines every line above the cursor. Runs under Wine, in the
// plugin folder beside the DLL it measures.
//
// The module, loaded by its name and called through ProcessEditorInputW,
// runs beside a floor: the same ECTL_GETSTRING and ECTL_REALTOTAB calls
// through the host's EditorControl service pointer, made by the plainest
// loop there is. Both serve the same stand-in host with its call log off,
// and are timed in alternating batches, so that the machine's drift touches
// both alike; the figure of each is the median batch. The reference line is
// either at column 0 or indented, so that both shapes of the new line count.
//
// Usage: bench-far3 [MAX_LINES]   (default 1000000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "standin3/host3.h"
#include "standin3/loaded_module3.h"

namespace {

using namespace far3;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The search a module must make, with nothing else: the cursor, its line,
// then every line above with the column of its lead.
std::intptr_t Floor(FARAPIEDITORCONTROL control) {
  EditorInfo info{};
  info.StructSize = sizeof info;
  control(CURRENT_EDITOR, ECTL_GETINFO, 0, &info);
  EditorGetString line{};
  line.StructSize = sizeof line;
  line.StringNumber = -1;
  control(CURRENT_EDITOR, ECTL_GETSTRING, 0, &line);
  for (std::intptr_t n = info.CurLine - 1; n >= 0; --n) {
    line.StringNumber = n;
    control(CURRENT_EDITOR, ECTL_GETSTRING, 0, &line);
    std::intptr_t lead = 0;
    while (lead < line.StringLength &&
           (line.StringText[lead] == L' ' || line.StringText[lead] == L'\t'))
      ++lead;
    if (lead == line.StringLength) continue;
    EditorConvertPos convert{sizeof convert, n, lead, -1};
    control(CURRENT_EDITOR, ECTL_REALTOTAB, 0, &convert);
    if (convert.DestPos < info.CurTabPos) return convert.DestPos;
  }
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long maxLines = argc > 1 ? std::atol(argv[1]) : 1000000;
  standin3::LoadedModule3 module;
  if (!module.IsLoaded()) {
    std::fprintf(stderr, "bench-far3: %s\n", module.Error().c_str());
    return 1;
  }
  GlobalInfo global{};
  module.GetGlobalInfoW(&global);

  std::printf("%s, %d-bit\n", "interface-3 dentaro.dll", static_cast<int>(sizeof(void*) * 8));
  std::printf("%10s %10s %14s %14s %7s\n", "lines", "reference", "module ns/ev", "floor ns/ev",
              "ratio");
  for (long lines = 1000; lines <= maxLines; lines *= 10) {
    for (const wchar_t* reference : {L"x", L"  x"}) {
      std::vector<std::wstring> texts(lines, L"    y");
      texts[0] = reference;
      standin3::Editor editor = standin3::Editor::Of(texts, lines - 1, 4);
      standin3::Host3 host(editor, global.Guid);
      host.SetCallLogging(false);
      const PluginStartupInfo info = host.StartupInfo(module.Path());
      module.SetStartupInfoW(&info);
      const ProcessEditorInputInfo press = standin3::KeyEvent(8, true, VK_BACK);

      // Batches of about 2 * 10^6 examined lines, alternating floor and module.
      const int perBatch = static_cast<int>(std::max(1L, 2000000L / lines));
      const int batches = lines >= 1000000 ? 7 : 15;
      std::vector<double> floorTimes, moduleTimes;
      bool handled = true;
      // Time per event of one batch; the document is put back between
      // events, outside the timing, for both alike.
      auto batch = [&](auto event) {
        double total = 0;
        for (int i = 0; i < perBatch; ++i) {
          editor.lines.back().text = L"    y";
          editor.cursorPosition = 4;
          const double start = Now();
          event();
          total += Now() - start;
        }
        return total / perBatch;
      };
      volatile std::intptr_t sink = 0;
      for (int round = 0; round < batches; ++round) {
        floorTimes.push_back(batch([&] { sink = sink + Floor(info.EditorControl); }));
        moduleTimes.push_back(
            batch([&] { handled = handled && module.ProcessEditorInputW(&press) == 1; }));
      }
      if (!handled) {
        std::fprintf(stderr, "bench-far3: a BackSpace was not handled\n");
        return 1;
      }
      const double moduleNs = Median(moduleTimes) * 1e9;
      const double floorNs = Median(floorTimes) * 1e9;
      std::printf("%10ld %10s %14.0f %14.0f %7.2f\n", lines,
                  reference[0] == L'x' ? "column 0" : "indented", moduleNs, floorNs,
                  moduleNs / floorNs);
      std::fflush(stdout);
    }
  }
  return 0;
}
