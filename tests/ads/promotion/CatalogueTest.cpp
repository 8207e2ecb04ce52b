// The cross-promotion catalogue from a local server: what is cached, downloaded, listed and
// deleted, and the entries and bodies that are refused.
#include "PromoTestSupport.h"

namespace promotest {
namespace {

// Runs a placement's catalogue pass against the local server and checks what it leaves behind: the
// kept json, the picture files and the Apps list. A test puts a document at /cat.json, either from
// Apps or written by hand, builds a placement and calls Fetch, which steps the engine until the
// placement's pass counter moves. The installedTest hook and extra server bodies must be in place
// before that call, since the pass uses them while it runs. Server hit counts and captured error
// lines then tell a skipped download from a failed one.
struct Catalogue : PromoFixture {
  // A catalogue of `n` apps whose pictures the server holds, except those in `missing`.
  std::string Apps(int n, std::vector<int> missing = {}) {
    std::string list;
    for (int i = 1; i <= n; ++i) {
      std::string path = "/img" + std::to_string(i) + ".png";
      // A missing picture keeps its entry in the document: Apps(4, {2}) lists four apps while
      // /img2.png answers 404.
      if (std::find(missing.begin(), missing.end(), i) == missing.end()) http.Put(path, Png());
      list += (i > 1 ? "," : "") + Entry("App " + std::to_string(i), http.base() + path, "com.studio.app" + std::to_string(i));
    }
    return R"({"Version": 3, "AppsList-Android": [)" + list + "]}";
  }
  static std::vector<std::string> Ids(const std::vector<AppItem>& apps) {
    std::vector<std::string> v;
    for (auto& a : apps) v.push_back(a.Id);
    return v;
  }
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder)) v.push_back(e.path().string());
    // Directory iteration has no fixed order, and the set_difference made from these lists needs
    // sorted input.
    std::sort(v.begin(), v.end());
    return v;
  }
  bool Fetch(CrossPromoController* c) {
    // The counter is read before the fetch starts, so a pass that ends inside the call is still
    // noticed. The result is false when no pass ends within StepUntil's limit.
    int before = c->cataloguePasses();
    c->FetchInhouseData();
    return StepUntil([&] { return c->cataloguePasses() > before; });
  }
};

TEST_F(Catalogue, EmptyAndroidListIsCachedForIconAndLevelAdButNothingIsFetchedOrShown) {
  const std::string doc = R"({"AppsList-Android": [], "AppsList-iOS": [)" + Entry("X", http.base() + "/x.png", "com.x") + "]}";
  http.Put("/cat.json", doc);
  for (InHouse kind : {InHouse::Icon, InHouse::LevelAd, InHouse::TopBanner}) {
    CrossPromoController* c = Placement(kind);
    c->ShowAdOnStart = true;
    ASSERT_TRUE(Fetch(c));
    // Icon and LevelAd keep a copy of the document, TopBanner does not, even though all three
    // fetch the same one.
    bool cached = kind != InHouse::TopBanner;
    EXPECT_EQ(Utils::ConfigFileExists(kind), cached) << InHouseName(kind);
    if (cached) {
      auto text = eng::AtomicFile::ReadAll(Utils::GetSettingsFilePath(kind));
      ASSERT_TRUE(text);
      // The kept copy is the served text unchanged, with the iOS list still in it.
      EXPECT_EQ(text.value(), doc);
    }
    EXPECT_TRUE(c->Apps.empty());
    EXPECT_FALSE(c->IsShowing);
    EXPECT_FALSE(c->windowActive());
  }
  EXPECT_EQ(http.Hits("/x.png"), 0);
  // Three placements make one request each; a copy kept by one kind does not spare another kind
  // the download.
  EXPECT_EQ(http.Hits("/cat.json"), 3);
}

// Being installed removes an app from Apps only after its picture has been fetched, so the files
// exist while the list is empty.
TEST_F(Catalogue, AllInstalledDownloadsEveryImageButListsNone) {
  http.Put("/cat.json", Apps(3));
  CrossPromoController::installedTest = [](const std::string&) { return true; };
  CrossPromoController* c = Placement(InHouse::Big);
  ASSERT_TRUE(Fetch(c));
  EXPECT_TRUE(c->Apps.empty());
  ASSERT_EQ(c->downloadedFiles.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    // The file name is the kind, then Image, then the id: the first entry becomes
    // BigImagecom.studio.app1.png. Position i - 1 also pins the document order.
    EXPECT_EQ(c->downloadedFiles[i - 1], dir + "/BigImagecom.studio.app" + std::to_string(i) + ".png");
    EXPECT_TRUE(std::filesystem::exists(c->downloadedFiles[i - 1]));
  }
}

// Of four entries, 2 has no picture and 4 is installed. Apps keeps 1 and 3, while downloadedFiles
// holds 1, 3 and 4, because an installed app's picture is still stored.
TEST_F(Catalogue, SecondOfFourFailingLeavesTheOthersInDocumentOrderAndInstalledOnesOut) {
  http.Put("/cat.json", Apps(4, {2}));
  CrossPromoController::installedTest = [](const std::string& id) { return id == "com.studio.app4"; };
  CrossPromoController* c = Placement(InHouse::Big);
  ASSERT_TRUE(Fetch(c));
  EXPECT_EQ(Ids(c->Apps), (std::vector<std::string>{"com.studio.app1", "com.studio.app3"}));
  EXPECT_EQ(c->downloadedFiles.size(), 3u);
  EXPECT_EQ(CountLogged(errors, "CrossPromo: Failded to load image"), 1);
  EXPECT_TRUE(Logged(errors, "CrossPromo: WWW error: "));
  ASSERT_TRUE(c->descriptor);
  // The count covers the whole Android list, including the failed and the installed entry.
  EXPECT_EQ(c->descriptor->AppsCount, 4);
  // Apps() writes Version 3, but the descriptor is expected to hold 0, so the document's number
  // does not reach this field.
  EXPECT_EQ(c->descriptor->Version, 0);
}

TEST_F(Catalogue, OnlyAnIosListYieldsNoEntries) {
  // The picture is really served, so zero hits at the end means the iOS entry was ignored rather
  // than failed.
  http.Put("/img.png", Png());
  http.Put("/cat.json", R"({"AppsList-iOS": [)" + Entry("A", http.base() + "/img.png", "com.a") + "]}");
  CrossPromoController* c = Placement(InHouse::Icon);
  ASSERT_TRUE(Fetch(c));
  ASSERT_TRUE(c->descriptor);
  EXPECT_EQ(c->descriptor->AppsCount, 0);
  EXPECT_TRUE(c->Apps.empty());
  EXPECT_EQ(http.Hits("/img.png"), 0);
}

TEST_F(Catalogue, QuitDeletesExactlyThisPlacementsFilesAndKeepsTheCache) {
  http.Put("/cat.json", Apps(2));
  CrossPromoController* icon = Placement(InHouse::Icon);
  // Both placements store the same two ids in one folder; only the kind at the start of the file
  // name keeps their pictures apart.
  CrossPromoController* big = Placement(InHouse::Big);
  ASSERT_TRUE(Fetch(icon));
  ASSERT_TRUE(Fetch(big));
  std::string stray = dir + "/IconImagecom.other.png";  // an earlier run's file, not ours
  ASSERT_TRUE(eng::AtomicFile::WriteAll(stray, Png()));
  icon->OnApplicationQuit();
  for (auto& p : icon->downloadedFiles) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  for (auto& p : big->downloadedFiles) EXPECT_TRUE(std::filesystem::exists(p)) << p;
  EXPECT_TRUE(std::filesystem::exists(stray));
  EXPECT_TRUE(Utils::ConfigFileExists(InHouse::Icon));
}

TEST_F(Catalogue, IdsThatAreNotStoreIdentifiersAreSkippedAndWriteNothingOutsideTheDataFolder) {
  http.Put("/img.png", Png());
  std::string list;
  for (std::string id : {"../../x", "a/b", "", "..", "com.ok_app", "x y", "com.a?b=c", "../../../../tmp/escape"})
    list += (list.empty() ? "" : ",") + Entry("T", http.base() + "/img.png", id);
  http.Put("/cat.json", R"({"AppsList-Android": [)" + list + "]}");
  // The snapshot starts at root, the parent of the data folder, so a file written one level too
  // high would show up in the difference.
  auto before = FilesIn(root);
  CrossPromoController* c = Placement(InHouse::Icon);
  ASSERT_TRUE(Fetch(c));
  EXPECT_EQ(Ids(c->Apps), (std::vector<std::string>{"com.ok_app"}));
  // Eight ids go in and only com.ok_app passes; each of the other seven logs one line, the empty
  // id included.
  EXPECT_EQ(CountLogged(errors, "is not a store identifier"), 7);
  auto after = FilesIn(root);
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  EXPECT_EQ(added, (std::vector<std::string>{dir + "/IconImagecom.ok_app.png", dir + "/Icon_MoreApps.json"}));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escape.png"));
  // A refused id gives an empty path, so there is no file name to write to.
  EXPECT_EQ(Utils::GetImagePath(InHouse::Icon, "../../x"), "");
}

TEST_F(Catalogue, BodiesThatAreNotPicturesOrTooLargeLeaveTheirEntryOut) {
  http.Put("/good.png", Png());
  http.Put("/html.png", "<html>not found</html>");
  // One byte over the limit. The server sends all three bodies with status 200 as image/png, so
  // only size and content can rule them out.
  http.Put("/huge.png", std::string(Utils::kMaxImageBytes + 1, 'x'));
  http.Put("/cat.json", R"({"AppsList-Android": [)" + Entry("H", http.base() + "/html.png", "com.html") + "," +
                            Entry("G", http.base() + "/good.png", "com.good") + "," +
                            Entry("B", http.base() + "/huge.png", "com.huge") + "]}");
  CrossPromoController* c = Placement(InHouse::Big);
  ASSERT_TRUE(Fetch(c));
  EXPECT_EQ(Ids(c->Apps), (std::vector<std::string>{"com.good"}));
  EXPECT_EQ(c->downloadedFiles, (std::vector<std::string>{dir + "/BigImagecom.good.png"}));
  EXPECT_EQ(CountLogged(errors, "CrossPromo: Failded to load image"), 2);
}

TEST_F(Catalogue, TextThatIsNotJsonCachesNothingAndListsNothing) {
  http.Put("/cat.json", "{\"AppsList-Android\": [");
  CrossPromoController* c = Placement(InHouse::Icon);
  // The pass still counts as finished when the text does not parse. Icon is a kind that normally
  // keeps a copy, so the missing file comes from the bad text.
  ASSERT_TRUE(Fetch(c));
  EXPECT_FALSE(Utils::ConfigFileExists(InHouse::Icon));
  EXPECT_TRUE(c->Apps.empty());
  EXPECT_FALSE(c->descriptor);
}

TEST_F(Catalogue, CachedStartListsFromTheKeptCopyWithoutDownloadingAndFallsBackWithoutOne) {
  http.Put("/cat.json", Apps(2));
  CrossPromoController* first = Placement(InHouse::LevelAd);
  ASSERT_TRUE(Fetch(first));
  int catalogueHits = http.Hits("/cat.json"), imageHits = http.Hits("/img1.png");
  // Created inactive so that UseOldFile is set before the placement starts. It has the same kind
  // as the first one, whose kept catalogue and pictures it finds.
  CrossPromoController* tile = Placement(InHouse::LevelAd, "/cat.json", false);
  tile->UseOldFile = true;
  tile->gameObject()->SetActive(true);
  Step(3);
  EXPECT_EQ(Ids(tile->Apps), (std::vector<std::string>{"com.studio.app1", "com.studio.app2"}));
  EXPECT_EQ(http.Hits("/cat.json"), catalogueHits);
  EXPECT_EQ(http.Hits("/img1.png"), imageHits);
  // No kept copy: the download runs instead.
  CrossPromoController* icon = Placement(InHouse::Icon, "/cat.json", false);
  icon->UseOldFile = true;
  icon->gameObject()->SetActive(true);
  StepUntil([&] { return icon->Apps.size() == 2; });
  EXPECT_EQ(icon->Apps.size(), 2u);
  // Exactly one more request: the fallback downloads the catalogue once.
  EXPECT_EQ(http.Hits("/cat.json"), catalogueHits + 1);
}

}  // namespace
}  // namespace promotest
