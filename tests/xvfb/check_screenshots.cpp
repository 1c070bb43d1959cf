// Checks the tour's screenshots by pixel statistics: the menu is drawn (not blank, many
// colours), the level shows sky and track and its coin counter reads on the bright sky (light
// letters with a dark rim), the finish show looks at the road rather than at empty sky, the
// interstitial covers the game with its close button, and the complete panel changed the
// middle of the screen compared with the drive. With --gallery it checks the gallery instead:
// every screen there, none blank. The effect scenarios have a mode each: --fire (flames ahead,
// an explosion that leaves the car in view), --skid (the drive seen through the hard stop),
// --finish (the finish show's picture without the driving read-outs) and --showroom (each car
// browsed to changes the picture). Their looks change with the game, so only the spread of
// their pixels is asked for, never a colour (flames aside: they are orange by nature).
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
                                         "timetrial_result",
                                         "banked_turn"};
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

// Luminance spread of a region: a flat cover (one opaque box) has almost none.
double region_spread(const Image& img, int x0, int y0, int x1, int y1) {
  double sum = 0, sq = 0, n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const double l = luminance(img.at(x, y));
      sum += l;
      sq += l * l;
      ++n;
    }
  return n > 0 ? std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n))) : 0.0;
}

// Mean absolute difference per channel of a region of two pictures of one size.
double region_diff(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
  if (a.w != b.w || a.h != b.h) return 255.0;
  double diff = 0;
  long n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const unsigned char* p = a.at(x, y);
      const unsigned char* q = b.at(x, y);
      diff += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      ++n;
    }
  return n ? diff / (3.0 * n) : 0.0;
}

// Loads each of `names` (DIR/NAME.png) and checks it is a picture, not a blank frame.
bool load_pictures(const std::string& dir, const std::vector<std::string>& names,
                   std::vector<Image>& out) {
  out.assign(names.size(), Image{});
  bool all = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!load(dir + "/" + names[i] + ".png", out[i])) {
      ++checks;
      ++failures;
      all = false;
      continue;
    }
    const std::string what = names[i] + ": ";
    check(luminance_stddev(out[i]) > 12, (what + "not blank (luminance spread)").c_str(),
          luminance_stddev(out[i]));
    check(distinct_colours(out[i]) > 40, (what + "many colours").c_str(), distinct_colours(out[i]));
  }
  return all;
}

int report(const char* what) {
  std::printf("%s checks: %d ok, %d bad\n", what, checks - failures, failures);
  return failures ? 1 : 0;
}

// Flame colours: bright orange to yellow, little blue.
bool flame(const unsigned char* p) { return p[0] > 200 && p[1] > 60 && p[1] < 215 && p[2] < 90; }

// Level 11's fire: flames in the middle of the view as the car comes to them; the explosion
// changes the picture there but never covers it with one flat colour.
int check_fire(const std::string& dir) {
  std::vector<Image> img;
  if (!load_pictures(dir, {"fire_ahead", "fire_close", "explosion1", "explosion2", "explosion3"},
                     img))
    return report("fire");
  const Image& close = img[1];
  const int x0 = close.w / 4, x1 = close.w * 3 / 4, y0 = close.h / 3, y1 = close.h * 2 / 3;
  const double flames = share(close, x0, y0, x1, y1, flame);
  check(flames > 0.004, "fire_close: flame colours in the middle of the view", flames);
  double changed = 0;
  for (std::size_t i = 2; i < img.size(); ++i) {
    const double spread = region_spread(img[i], x0, y0, x1, y1);
    check(spread > 12, "explosion: the middle of the view is not one flat cover", spread);
    changed = std::max(changed, region_diff(close, img[i], 0, close.h / 4, close.w, close.h));
  }
  check(changed > 6, "explosion: the picture changed from the drive (mean abs diff)", changed);
  return report("fire");
}

// The hard stop on level 1: still the driving view, the road in the bottom half.
int check_skid(const std::string& dir) {
  std::vector<Image> img;
  if (!load_pictures(dir, {"skid"}, img)) return report("skid");
  const double road = share(img[0], 0, img[0].h / 2, img[0].w, img[0].h, track);
  check(road > 0.05, "skid: track colours in the bottom half", road);
  return report("skid");
}

// The finish show of level 1: the finish camera shows the road, and the driving read-outs
// (coin counter and speedometer) have left the picture: their dark backings are gone.
int check_finish_show(const std::string& dir) {
  std::vector<Image> img;
  if (!load_pictures(dir, {"menu", "hud", "finish1", "finish2"}, img)) return report("finish");
  const Image& hud = img[1];
  for (std::size_t i = 2; i < img.size(); ++i) {
    const Image& f = img[i];
    const double road = share(f, 0, f.h / 3, f.w, f.h, track);
    check(road > 0.08, "finish: track colours below the top third", road);
    // LevelCanvas/CoinDisplay's backing over the sky, right of the pause button.
    const double coin_box = region_diff(hud, f, 300, 80, 370, 128);
    check(coin_box > 25, "finish: the coin counter's place changed from the drive", coin_box);
  }
  int rim = 0, letters = 0;
  count_extremes(hud, 200, 76, 380, 132, 70.0, 250.0, rim, letters);
  check(letters > 20, "hud: the coin counter shows while driving (light pixels)", letters);
  return report("finish");
}

// The eight showroom cars, browsed one after the other: each is a picture, and the middle of
// the view (the car on the turntable) changes with every browse.
int check_showroom(const std::string& dir) {
  std::vector<std::string> names;
  for (int n = 1; n <= 8; ++n) names.push_back("car" + std::to_string(n));
  std::vector<Image> img;
  if (!load_pictures(dir, names, img)) return report("showroom");
  for (std::size_t i = 1; i < img.size(); ++i) {
    const Image& a = img[i - 1];
    const double d = region_diff(a, img[i], a.w / 4, a.h / 4, a.w * 3 / 4, a.h * 3 / 4);
    check(d > 4, (names[i] + ": the shown car changed (mean abs diff)").c_str(), d);
  }
  return report("showroom");
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    const std::string mode = argv[1];
    if (mode == "--gallery") return check_gallery(argv[2]);
    if (mode == "--fire") return check_fire(argv[2]);
    if (mode == "--skid") return check_skid(argv[2]);
    if (mode == "--finish") return check_finish_show(argv[2]);
    if (mode == "--showroom") return check_showroom(argv[2]);
  }
  if (argc != 2) {
    std::printf("usage: check_screenshots [--gallery|--fire|--skid|--finish|--showroom] DIR\n");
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
