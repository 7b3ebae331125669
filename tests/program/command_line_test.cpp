/*
 * Checks what the program does with its arguments before it starts. answerCommandLine gives no
 * value when the program should go on, and otherwise a text with an exit status: 0 for help and
 * version, 2 for a refusal. continueFrom and listTrees read the same arguments to tell which kind
 * of run was asked for.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "version.h"

namespace brindell {
namespace {

TEST(CommandLine, NoArgumentsRunTheProgramHelpAndVersionAnswer) {
  EXPECT_FALSE(answerCommandLine("brindell", {}));
  EXPECT_FALSE(continueFrom({}));
  // --continue runs it too, from the newest journal or the one named.
  EXPECT_FALSE(answerCommandLine("brindell", {"--continue"}));
  // An empty name is still a value, which sets "continue from the newest" apart from not
  // continuing at all.
  EXPECT_EQ(continueFrom({"--continue"}), "");
  EXPECT_FALSE(answerCommandLine("brindell", {"--continue", "old.journal"}));
  EXPECT_EQ(continueFrom({"--continue", "old.journal"}), "old.journal");
  // --list lists the trees instead, alone.
  EXPECT_FALSE(answerCommandLine("brindell", {"--list"}));
  EXPECT_TRUE(listTrees({"--list"}));
  EXPECT_FALSE(listTrees({"--continue"}));
  EXPECT_FALSE(listTrees({}));

  const auto help = answerCommandLine("brindell", {"--help"});
  // The checks below look inside the answer, so the test stops here if there is none.
  ASSERT_TRUE(help);
  EXPECT_EQ(help->status, 0);
  EXPECT_TRUE(help->text.starts_with("usage: brindell [--continue [FILE] | --list | --help | --version]\n"));
  const auto h = answerCommandLine("brindell", {"-h"});
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 0);
  EXPECT_EQ(h->text, help->text);

  const auto version = answerCommandLine("brindell", {"--version"});
  ASSERT_TRUE(version);
  EXPECT_EQ(version->status, 0);
  EXPECT_EQ(version->text, "brindell " + std::string(kVersion) + "\n");
}

TEST(CommandLine, ARefusedArgumentIsNamedBeforeTheUsageLine) {
  const std::string usage = "usage: brindell [--continue [FILE] | --list | --help | --version]\n";
  // An unknown option is named even after a valid one, as with --help --scale; several valid ones,
  // or one repeated, get "one option at a time". A lone "-" and an empty string count as
  // arguments, not options. --continue is accepted alone or with one file name, and in other
  // company it is itself reported as unknown.
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--bogus"}, "brindell: unknown option '--bogus'\n"},
      {{"-hv"}, "brindell: unknown option '-hv'\n"},
      {{"-h", "-h"}, "brindell: one option at a time\n"},
      {{"--versions"}, "brindell: unknown option '--versions'\n"},
      {{"--help", "--scale"}, "brindell: unknown option '--scale'\n"},
      {{"tree.tre"}, "brindell: unexpected argument 'tree.tre'\n"},
      {{"-"}, "brindell: unexpected argument '-'\n"},
      {{""}, "brindell: unexpected argument ''\n"},
      {{"--help", "--version"}, "brindell: one option at a time\n"},
      {{"--continue", "--help"}, "brindell: unknown option '--continue'\n"},
      {{"--continue", "a", "b"}, "brindell: unknown option '--continue'\n"},
      {{"--list", "tree.journal"}, "brindell: unexpected argument 'tree.journal'\n"},
      {{"--list", "--help"}, "brindell: one option at a time\n"},
  };
  for (const auto& c : cases) {
    const auto refused = answerCommandLine("brindell", c.args);
    ASSERT_TRUE(refused) << c.said;
    EXPECT_EQ(refused->status, 2);
    // The whole text is compared, so a refusal ends with the usage line, whereas help only has to
    // begin with it.
    EXPECT_EQ(refused->text, c.said + usage);
  }
}

}  // namespace
}  // namespace brindell
