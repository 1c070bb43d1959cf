// Checks the worlds' screenshots by pixel statistics: each level shows a world with detail in
// it (not one flat colour), and the key levels of each list differ at a glance: the mean colour
// of the view above the car (sky, fog, props) is far apart between any two of checkpoint
// levels 1, 10 and 20, and between challenging levels 1 and 10.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Mean {
  double r = 0, g = 0, b = 0, luminance_spread = 0;
};

// The view above the car and below the banner ad, clear of the side buttons.
bool measure(const std::string& path, Mean& m) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!px) {
    std::printf("FAIL %s: cannot read (%s)\n", path.c_str(), stbi_failure_reason());
    return false;
  }
  const int x0 = w / 4, x1 = 3 * w / 4, y0 = h / 10, y1 = h / 2;
  double count = 0, sum_l = 0, sum_l2 = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      m.r += p[0];
      m.g += p[1];
      m.b += p[2];
      const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum_l += l;
      sum_l2 += l * l;
      ++count;
    }
  stbi_image_free(px);
  m.r /= count;
  m.g /= count;
  m.b /= count;
  m.luminance_spread = std::sqrt(std::max(0.0, sum_l2 / count - (sum_l / count) * (sum_l / count)));
  return true;
}

double distance(const Mean& a, const Mean& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: check_worlds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<std::string> names = {"cp01", "cp10", "cp20", "ch01", "ch10"};
  std::vector<Mean> means(names.size());
  bool ok = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!measure(dir + "/" + names[i] + ".png", means[i])) return 1;
    const Mean& m = means[i];
    std::printf("%s: mean colour %.0f %.0f %.0f, luminance spread %.1f\n", names[i].c_str(), m.r,
                m.g, m.b, m.luminance_spread);
    if (m.luminance_spread < 8) {
      std::printf("FAIL %s: the view is one flat colour\n", names[i].c_str());
      ok = false;
    }
  }
  const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {1, 2}, {3, 4}};
  for (const auto& [a, b] : pairs) {
    const double d =
        distance(means[static_cast<std::size_t>(a)], means[static_cast<std::size_t>(b)]);
    std::printf("%s vs %s: colour distance %.0f\n", names[static_cast<std::size_t>(a)].c_str(),
                names[static_cast<std::size_t>(b)].c_str(), d);
    if (d < 40) {
      std::printf("FAIL %s and %s look alike\n", names[static_cast<std::size_t>(a)].c_str(),
                  names[static_cast<std::size_t>(b)].c_str());
      ok = false;
    }
  }
  std::printf(ok ? "worlds: all checks passed\n" : "worlds: some checks failed\n");
  return ok ? 0 : 1;
}
