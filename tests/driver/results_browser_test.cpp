// plots.html in a real browser: the page of the example run is rendered by
// headless Chromium, and every plot must be laid out at its size with its
// title, axes, tick labels and every series drawn as a line inside the plot.
// The page itself holds no script: the test renders a copy with a measuring
// script appended, and reads the measurements back from the dumped page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace quarling {
namespace {

// The Chromium executable: Debian's package installs /usr/bin/chromium.
std::string FindChromium() {
  if (::access("/usr/bin/chromium", X_OK) == 0) return "/usr/bin/chromium";
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/chromium";
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// For each plot: its id, rendered width and height (inside its border), the number of series, the
// number of them drawn as a line of non-zero length inside the plot, the
// number of axes and of tick labels, and whether the title has a width.
const char* const kMeasure = R"(<script>
const rows = [];
for (const svg of document.querySelectorAll('svg.plot')) {
  const lines = svg.querySelectorAll('polyline.series');
  let drawn = 0;
  for (const line of lines) {
    const b = line.getBBox();
    if (line.getTotalLength() > 0 && b.width > 0 && b.x >= 0 && b.y >= 0 &&
        b.x + b.width <= 760.5 && b.y + b.height <= 400.5) ++drawn;
  }
  const title = svg.querySelector('text.plot-title');
  rows.push([svg.id, svg.clientWidth, svg.clientHeight, lines.length, drawn,
             svg.querySelectorAll('line.axis').length,
             svg.querySelectorAll('text.tick-label').length,
             title && title.getComputedTextLength() > 0 ? 1 : 0].join(' '));
}
const pre = document.createElement('pre');
pre.id = 'render-check';
pre.textContent = rows.join('\n');
document.body.appendChild(pre);
</script>
)";

std::string ExampleDeck() {
  std::string text;
  for (const std::string& line : e2e::ReadLines(std::string(QUARLING_EXAMPLES) + "/waterflood.dat")) {
    text += line + "\n";
  }
  return text;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ResultsBrowser, EveryPlotOfTheExampleIsDrawnByChromium) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "Chromium is not installed (Debian package 'chromium', /usr/bin/chromium): "
                    "plots.html was not rendered";
  }
  e2e::TempDir dir;
  dir.Write("deck.dat", ExampleDeck());
  const e2e::RunResult run =
      e2e::RunExecutable(dir, {"--results", "out", "deck.dat", "listing.lst"}, "listing.lst");
  ASSERT_EQ(run.status, 0) << run.console;
  std::string page = dir.Read("out/plots.html");
  const int plots = Count(page, "<svg class=\"plot\"");
  ASSERT_GE(plots, 3);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  const size_t body_end = page.rfind("</body>");
  ASSERT_NE(body_end, std::string::npos);
  page.insert(body_end, kMeasure);
  dir.Write("measured.html", page);

  std::string command = "timeout 120 '" + chromium +
                        "' --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --user-data-dir='" +
                        dir.File("profile") + "'";
  if (::geteuid() == 0) command += " --no-sandbox";
  command += " --dump-dom 'file://" + dir.File("measured.html") + "' > '" + dir.File("dom.html") +
             "' 2> '" + dir.File("chromium.log") + "'";
  const int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << command << "\n" << dir.Read("chromium.log");

  const std::string dom = dir.Read("dom.html");
  const std::string open = "<pre id=\"render-check\">";
  const size_t at = dom.find(open);
  ASSERT_NE(at, std::string::npos) << dom.substr(0, 2000);
  std::istringstream rows(dom.substr(at + open.size(), dom.find("</pre>", at) - at - open.size()));
  int seen = 0;
  std::string row;
  while (std::getline(rows, row)) {
    std::istringstream f(row);
    std::string id;
    int width = 0, height = 0, lines = 0, drawn = 0, axes = 0, ticks = 0, title = 0;
    f >> id >> width >> height >> lines >> drawn >> axes >> ticks >> title;
    ++seen;
    EXPECT_EQ(id, "plot-" + std::to_string(seen));
    EXPECT_EQ(width, 760) << row;
    EXPECT_EQ(height, 400) << row;
    EXPECT_GE(lines, 1) << row;
    EXPECT_EQ(drawn, lines) << row;
    EXPECT_GE(axes, 2) << row;
    EXPECT_GE(ticks, 6) << row;
    EXPECT_EQ(title, 1) << row;
  }
  EXPECT_EQ(seen, plots);
}

}  // namespace
}  // namespace quarling
