#include "app/command_line.h"

#include <gtest/gtest.h>

#include "version.h"

namespace brindell {
namespace {

TEST(CommandLine, NoArgumentsRunTheProgramHelpAndVersionAnswerAnythingElseIsRefused) {
  EXPECT_FALSE(answerCommandLine("brindell", {}));

  const auto help = answerCommandLine("brindell", {"--help"});
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 0);
  EXPECT_NE(help->text.find("F1"), std::string::npos);
  EXPECT_NE(help->text.find("PrintScreen"), std::string::npos);

  const auto version = answerCommandLine("brindell", {"--version"});
  ASSERT_TRUE(version);
  EXPECT_EQ(version->status, 0);
  EXPECT_EQ(version->text, "brindell " + std::string(kVersion) + "\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"tree.tre"}, {"--help", "--version"}, {"--versions"}, {""}}) {
    const auto refused = answerCommandLine("brindell", args);
    ASSERT_TRUE(refused) << args[0];
    EXPECT_EQ(refused->status, 2);
    EXPECT_EQ(refused->text, "usage: brindell [--help | --version]\n");
  }
}

}  // namespace
}  // namespace brindell
