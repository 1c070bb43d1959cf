// Checks the tour's screenshots by pixel statistics: the menu is drawn (not blank, many
// colours), the level shows sky and track and its coin counter reads on the bright sky (light
// letters with a dark rim), the finish show looks at the road rather than at empty sky, the
// interstitial covers the game with its close button, and the complete panel changed the
// middle of the screen compared with the drive. With --gallery it checks the gallery instead:
// every screen there, none blank. Their looks change with the game, so only the spread of
// their pixels is asked for, never a colour.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGB
  const unsigned char* at(int x, int y) const {
    return &px[(static_cast<std::size_t>(y) * w + x) * 3];
  }
};

bool load(const std::string& path, Image& img) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &n, 3);
  if (!data) {
    std::printf("FAIL %s: cannot read (%s)\n", path.c_str(), stbi_failure_reason());
    return false;
  }
  img.px.assign(data, data + static_cast<std::size_t>(img.w) * img.h * 3);
  stbi_image_free(data);
  return true;
}

double luminance_stddev(const Image& img) {
  double sum = 0, sq = 0;
  const double n = static_cast<double>(img.w) * img.h;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* p = img.at(x, y);
      const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum += l;
      sq += l * l;
    }
  return std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
}

// Share of pixels in a region matching a predicate.
template <class Pred>
double share(const Image& img, int x0, int y0, int x1, int y1, Pred pred) {
  long hits = 0, all = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      ++all;
      hits += pred(img.at(x, y));
    }
  return all ? static_cast<double>(hits) / all : 0.0;
}

int distinct_colours(const Image& img) {
  std::vector<bool> seen(1 << 15);
  int n = 0;
  for (std::size_t i = 0; i + 2 < img.px.size(); i += 3) {
    const int key = (img.px[i] >> 3) << 10 | (img.px[i + 1] >> 3) << 5 | (img.px[i + 2] >> 3);
    if (!seen[key]) {
      seen[key] = true;
      ++n;
    }
  }
  return n;
}

int checks = 0, failures = 0;
void check(bool ok, const char* what, double value) {
  std::printf("%s %s (%.3f)\n", ok ? "ok  " : "FAIL", what, value);
  ++checks;
  failures += !ok;
}

double luminance(const unsigned char* p) { return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]; }

// Pixels of a region darker than `dark` and lighter than `light`, every pixel counted.
void count_extremes(const Image& img, int x0, int y0, int x1, int y1, double dark, double light,
                    int& darker, int& lighter) {
  darker = lighter = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double l = luminance(img.at(x, y));
      darker += l < dark;
      lighter += l > light;
    }
}

bool sky(const unsigned char* p) { return p[2] > 110 && p[2] > p[0] + 15; }
bool track(const unsigned char* p) {
  const int r = p[0], g = p[1], b = p[2];
  return std::abs(r - g) < 18 && std::abs(g - b) < 22 && r > 30 && r < 150;
}

// The gallery's screens: each must be there and show something (not near one colour).
int check_gallery(const std::string& dir) {
  static const char* const kScreens[] = {"menu",
                                         "showroom",
                                         "checkpoint_01_start",
                                         "checkpoint_01_mid",
                                         "finish_show",
                                         "checkpoint_10_start",
                                         "checkpoint_10_mid",
                                         "checkpoint_20_start",
                                         "checkpoint_20_mid",
                                         "challenging_01_start",
                                         "challenging_01_mid",
                                         "challenging_10_start",
                                         "challenging_10_mid",
                                         "fire",
                                         "level_fail",
                                         "timetrial_result"};
  for (const char* name : kScreens) {
    Image img;
    const std::string what = std::string(name) + ": ";
    if (!load(dir + "/" + name + ".png", img)) {
      ++checks;
      ++failures;
      continue;
    }
    check(luminance_stddev(img) > 12, (what + "not blank (luminance spread)").c_str(),
          luminance_stddev(img));
    check(distinct_colours(img) > 40, (what + "many colours").c_str(), distinct_colours(img));
  }
  std::printf("gallery checks: %d ok, %d bad\n", checks - failures, failures);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--gallery") return check_gallery(argv[2]);
  if (argc != 2) {
    std::printf("usage: check_screenshots [--gallery] DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  Image menu, level, finish, ad, complete;
  if (!load(dir + "/menu.png", menu) || !load(dir + "/level.png", level) ||
      !load(dir + "/finish.png", finish) || !load(dir + "/interstitial.png", ad) ||
      !load(dir + "/complete.png", complete))
    return 1;

  check(menu.w == 1280 && menu.h == 720, "menu frame is 1280 x 720", menu.w);
  check(luminance_stddev(menu) > 12, "menu is not blank (luminance spread)",
        luminance_stddev(menu));
  check(distinct_colours(menu) > 60, "menu has many colours", distinct_colours(menu));

  const double sky_share = share(level, 0, 0, level.w, level.h / 3, sky);
  check(sky_share > 0.15, "level: sky colours in the top third", sky_share);
  const double track_share = share(level, 0, level.h / 2, level.w, level.h, track);
  check(track_share > 0.05, "level: track colours in the bottom half", track_share);
  check(luminance_stddev(level) > 12, "level is not blank", luminance_stddev(level));
  // The coin counter (LevelCanvas/CoinDisplay/CoinsText) stands on the bright sky: white
  // letters need their dark rim there to be read.
  int rim = 0, letters = 0;
  count_extremes(level, 200, 76, 380, 132, 70.0, 250.0, rim, letters);
  check(rim > 40, "level: the coin counter's letters have a dark rim (pixels)", rim);
  check(letters > 20, "level: the coin counter's letters are light (pixels)", letters);

  // The finish camera shows the road and the car, not a sky from edge to edge.
  const double finish_track = share(finish, 0, finish.h / 3, finish.w, finish.h, track);
  check(finish_track > 0.08, "finish: track colours below the top third", finish_track);
  check(luminance_stddev(finish) > 12, "finish is not a plain sky", luminance_stddev(finish));

  // The complete panel covers the middle of the screen that showed the drive.
  double diff = 0;
  long n = 0;
  for (int y = complete.h / 4; y < complete.h * 3 / 4; y += 2)
    for (int x = complete.w / 4; x < complete.w * 3 / 4; x += 2) {
      const unsigned char* a = level.at(x, y);
      const unsigned char* b = complete.at(x, y);
      diff += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      ++n;
    }
  diff /= 3.0 * n;
  check(diff > 20, "complete panel changed the middle of the screen (mean abs diff)", diff);

  // The sandbox interstitial after the level: a dark cover with a light close button top right.
  const double cover = share(ad, 0, 0, ad.w, ad.h, [](const unsigned char* p) {
    return p[0] < 40 && p[1] < 40 && p[2] < 50;
  });
  check(cover > 0.4, "interstitial covers the screen", cover);
  const unsigned char* close = ad.at(ad.w - 24 - 32 - 20, 24 + 32);
  check(close[0] > 180 && close[1] > 180, "interstitial close button drawn", close[0]);

  std::printf("screenshot checks: %d ok, %d bad\n", checks - failures, failures);
  return failures ? 1 : 0;
}
