// The help page opened at a topic, and the browser started with an address.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dialogs/Help.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/HeadlessShell.h"
#include "platform/platform.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "support/DeviceFixture.h"
#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

// The shipped page is read from the build's resource folder, not from the temporary data folder.
const fs::path kShippedResources = FOLIAN_RESOURCE_DIR;

// Holds each topic's string id and the anchor expected both after "#" in the opened address and as
// an id attribute in the shipped page.
struct Topic {
  UINT stringId;
  const char* anchor;
};

// Both the launch test and the page test walk this list, so a topic added to the help needs an
// entry here.
constexpr Topic kTopics[] = {
    {IDS_HELP_MAIN, "main"},         {IDS_HELP_PLAYBACK, "playback"}, {IDS_HELP_GOTO, "goto"},
    {IDS_HELP_SETTINGS, "settings"}, {IDS_HELP_LOGIN, "login"},       {IDS_HELP_FONT, "font"},
    {IDS_HELP_ABOUT, "about"},       {IDS_HELP_FIND, "find"},
};

class HelpTest : public DeviceTest {
 protected:
  // Resources are registered after every start, so ShowHelp can find its topics on each profile.
  void StartOn(const char* profile) {
    StartDevice(FindDeviceProfile(profile));
    RegisterResources(nullptr, &ViewerResources());
  }
};

TEST_F(HelpTest, OpensThePageInTheDataFolderAtTheTopicOnBothPlatforms) {
  TempDir data;
  const ScopedEnv dataDir("FOLIAN_DATA_DIR", data.Path().string());
  // A minimal page is written so the test does not depend on the shipped one.
  std::ofstream(data.Path() / "folian.htm") << "<html></html>";
  const std::string page = "file://" + (data.Path() / "folian.htm").string();
  for (const char* profile : {"smartphone", "pocketpc"}) {
    StartOn(profile);
    for (const Topic& topic : kTopics) {
      ShowHelp(nullptr, topic.stringId);
      // This is checked first because back() on an empty vector is undefined.
      ASSERT_FALSE(headless::LaunchedCommands().empty()) << profile;
      EXPECT_EQ(headless::LaunchedCommands().back(), (std::vector<std::string>{"xdg-open", page + "#" + topic.anchor}))
          << profile;
    }
    // Exactly one launch per topic per profile: the count starts again from zero after each
    // StartOn.
    EXPECT_EQ(headless::LaunchedCommands().size(), std::size(kTopics));
  }
}

TEST_F(HelpTest, MissingPageStillNamesTheDataFolder) {
  TempDir data;
  const ScopedEnv dataDir("FOLIAN_DATA_DIR", data.Path().string());
  StartOn("smartphone");
  // No page was written, yet the address still names folian.htm in the data folder.
  ShowHelp(nullptr, IDS_HELP_FIND);
  ASSERT_EQ(headless::LaunchedCommands().size(), 1u);
  EXPECT_EQ(headless::LaunchedCommands().back(),
            (std::vector<std::string>{"xdg-open", "file://" + (data.Path() / "folian.htm").string() + "#find"}));
}

TEST_F(HelpTest, BrowserTakesAWebAddressAsItStands) {
  StartOn("smartphone");
  // A web address is passed to xdg-open as it stands, with nothing put before it.
  EXPECT_TRUE(OpenInBrowser(u"https://folian.example/"));
  ASSERT_EQ(headless::LaunchedCommands().size(), 1u);
  EXPECT_EQ(headless::LaunchedCommands().back(), (std::vector<std::string>{"xdg-open", "https://folian.example/"}));
}

TEST(HelpPage, CarriesAnAnchorForEveryTopic) {
  std::ifstream file(kShippedResources / "folian.htm");
  ASSERT_TRUE(file.is_open());
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  for (const Topic& topic : kTopics) {
    // Looks for id="anchor" in the raw text of the page.
    EXPECT_NE(text.find(std::string("id=\"") + topic.anchor + "\""), std::string::npos) << topic.anchor;
  }
}

// Where the program that opens the help cannot be started, a message says why.
TEST_F(HelpTest, AFailedStartSaysWhyTheHelpIsNotShown) {
  struct Case {
    int error;
    std::u16string reason;
  };
  const Case cases[] = {
      {ENOENT, u"was not found. Install xdg-utils."},
      {EACCES, u"may not be run."},
      {ENOMEM, u"could not be started."},
  };
  StartOn("smartphone");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    headless::Backend().MessageBoxes().clear();
    // Each later launch fails with this errno value, and each value gets its own ending of the
    // message.
    headless::Backend().FailLaunches(c.error);
    ShowHelp(nullptr, IDS_HELP_MAIN);
    ASSERT_EQ(headless::Backend().MessageBoxes().size(), 1u);
    const RecordedMessageBox& box = headless::Backend().MessageBoxes().front();
    EXPECT_EQ(box.text, u"Help cannot be shown: xdg-open, which opens the help page in the browser, " + c.reason);
    EXPECT_EQ(box.caption, u"Help");
    EXPECT_EQ(box.type, MB_ICONERROR);
  }
  // Zero stops the failures, and a normal launch then shows no message.
  headless::Backend().FailLaunches(0);
  headless::Backend().MessageBoxes().clear();
  ShowHelp(nullptr, IDS_HELP_MAIN);
  EXPECT_TRUE(headless::Backend().MessageBoxes().empty());
}

}  // namespace
