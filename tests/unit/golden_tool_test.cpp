/*
 * Pins down how the golden tests find the tool and how they start it. The first tests cover the
 * text steps one by one: choosing the path, turning it into slash form, and escaping it for the
 * JSON settings or for the shell. The later ones check that these pieces come together in the
 * sandbox environment, the direct tool command and the `bash` delivery pipeline. No command is run
 * here; only the fields of the built commands are compared.
 */
#include "golden_support/tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_scratch.hpp"
#include "golden_support/paths.hpp"
#include "golden_support/tavik_home.hpp"

namespace {

using golden_testing::EnvOverride;
using golden_testing::ScratchDir;

// Put together from the build's source directory macro and not from `golden::project_root()`, so
// that a wrong root in the code under test shows up as a difference.
const std::string default_tool = std::string(GILD_SOURCE_DIR) + "/target/debug/tavik.exe";

// Flattens the variables to `NAME=value` in their given order, so one vector comparison checks
// names, values, order and count together.
std::vector<std::string> env_lines(const std::vector<gild::support::EnvVar>& env) {
  std::vector<std::string> lines;
  lines.reserve(env.size());
  for (const gild::support::EnvVar& var : env) lines.push_back(var.name + "=" + var.value);
  return lines;
}

TEST(ToolPaths, DefaultToolIsTheDebugBuildUnderTheRoot) {
  EXPECT_EQ(golden::project_root().string(), GILD_SOURCE_DIR);
  EXPECT_EQ(golden::default_tool_path().string(), default_tool);
}

struct ToolPathCase {
  std::optional<std::string> variable;
  std::string expected;
};

TEST(ToolPaths, TavikBinaryIsUsedUnchangedWhenValidText) {
  // An unset variable gives the default tool, but one set to "" stays empty. The bytes `c3 a9` are
  // valid UTF-8 and pass unchanged, whereas `ff` can never occur in UTF-8, so that whole value is
  // dropped in favour of the default.
  const ToolPathCase cases[] = {
      {std::nullopt, default_tool},
      {"/opt/other/tavik", "/opt/other/tavik"},
      {"relative/tavik", "relative/tavik"},
      {"", ""},
      {"/opt/caf\xc3\xa9", "/opt/caf\xc3\xa9"},
      {"/opt/\xff/tavik", default_tool},
  };
  for (const ToolPathCase& c : cases) {
    const EnvOverride binary("TAVIK_BINARY", c.variable);
    EXPECT_EQ(golden::tool_path().string(), c.expected) << c.variable.value_or("(unset)");
  }
}

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(SlashText, ReplacesBackslashesAndInvalidBytesOnly) {
  // Invalid bytes are replaced one for one: `ff fe` becomes two U+FFFD characters. Spaces and
  // quotes stay, as quoting is left to `shell_word`.
  const TextCase cases[] = {
      {"/work/main/target/debug/tavik.exe", "/work/main/target/debug/tavik.exe"},
      {"C:\\Users\\me\\tavik.exe", "C:/Users/me/tavik.exe"},
      {"/a b/'q'/\"d\"", "/a b/'q'/\"d\""},
      {"/x\xff\xfe/y", "/x\uFFFD\uFFFD/y"},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(golden::slash_text(c.input), c.expected) << c.input;
}

TEST(SettingsText, OrdinaryPathStaysUnchangedAndOthersAreEscaped) {
  const TextCase cases[] = {
      {"/work/main/target/debug/tavik.exe",
       R"({"env":{"TAVIK":"/work/main/target/debug/tavik.exe","LIVE":"/work/main/target/debug/tavik.exe live"},"hooks":{}})"},
      {"/a b/caf\u00e9/t", R"({"env":{"TAVIK":"/a b/caf)"
                           "\u00e9"
                           R"(/t","LIVE":"/a b/caf)"
                           "\u00e9"
                           R"(/t live"},"hooks":{}})"},
      {"/say \"hi\"/t", R"({"env":{"TAVIK":"/say \"hi\"/t","LIVE":"/say \"hi\"/t live"},"hooks":{}})"},
      {"/back\\slash", R"({"env":{"TAVIK":"/back\\slash","LIVE":"/back\\slash live"},"hooks":{}})"},
      {"/line\nbreak\x01",
       R"({"env":{"TAVIK":"/line\u000abreak\u0001","LIVE":"/line\u000abreak\u0001 live"},"hooks":{}})"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(golden::settings_text(c.input), c.expected) << c.input;
}

TEST(ShellWord, QuotesOnlyWhatTheShellWouldReadSpecially) {
  // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
  // added and the word opened again: `it's` becomes `'it'\''s'`. The empty string needs `''`, or
  // the shell would see no word at all. A letter outside ASCII does not cause quoting, but `=` and
  // a leading `~` do.
  const TextCase cases[] = {
      {"/work/main/target/debug/tavik.exe", "/work/main/target/debug/tavik.exe"},
      {"/srv/a-b_c+d,e:f@g%h/tavik.exe", "/srv/a-b_c+d,e:f@g%h/tavik.exe"},
      {"/home/caf\u00e9/tavik.exe", "/home/caf\u00e9/tavik.exe"},
      {"/my projects/tavik.exe", "'/my projects/tavik.exe'"},
      {"/it's/tavik.exe", "'/it'\\''s/tavik.exe'"},
      {"/a$HOME/t", "'/a$HOME/t'"},
      {"/a;rm -rf x/t", "'/a;rm -rf x/t'"},
      {"/a*b/t", "'/a*b/t'"},
      {"~/t", "'~/t'"},
      {"/a=b/t", "'/a=b/t'"},
      {"/a\"b`c/t", "'/a\"b`c/t'"},
      {"", "''"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(golden::shell_word(c.input), c.expected) << c.input;
}

TEST(DeliveryText, ByteForByteForOrdinaryPathsQuotedOtherwise) {
  // The message is quoted even when it is a plain word such as `msg`, while the tool path gets
  // quotes only when it needs them.
  EXPECT_EQ(golden::delivery_text("/work/main/target/debug/tavik.exe", "hello world",
                                  {"deliver", "recvr", "senderid"}),
            "echo 'hello world' | /work/main/target/debug/tavik.exe deliver recvr senderid");
  EXPECT_EQ(
      golden::delivery_text("/work/main/target/debug/tavik.exe", "msg", {"deliver", "nosuchid", "fromid"}),
      "echo 'msg' | /work/main/target/debug/tavik.exe deliver nosuchid fromid");
  EXPECT_EQ(golden::delivery_text("/my work/it's/tavik.exe", "msg", {"deliver", "nosuchid", "fromid"}),
            "echo 'msg' | '/my work/it'\\''s/tavik.exe' deliver nosuchid fromid");
}

TEST(SandboxEnvironment, FiveVariablesInOrder) {
  EXPECT_EQ(env_lines(golden::sandbox_environment("/tmp/.tmpAb12Cd", "/opt/x/tavik.exe")),
            (std::vector<std::string>{"HOME=/tmp/.tmpAb12Cd", "USERPROFILE=/tmp/.tmpAb12Cd",
                                      "QEV_HOME=/tmp/.tmpAb12Cd/.qev", "TAVIK=/opt/x/tavik.exe",
                                      "LIVE=/opt/x/tavik.exe live"}));
  EXPECT_EQ(env_lines(golden::sandbox_environment("/h", "C:\\t\\tavik.exe")),
            (std::vector<std::string>{"HOME=/h", "USERPROFILE=/h", "QEV_HOME=/h/.qev", "TAVIK=C:/t/tavik.exe",
                                      "LIVE=C:/t/tavik.exe live"}));
}

class Commands : public ::testing::Test {
 protected:
  ScratchDir temp;
  EnvOverride tmpdir{"TMPDIR", temp.path().string()};
};

TEST_F(Commands, ToolCommandStartsTavikBinaryWithTheSandboxEnvironment) {
  const golden::TavikHome home;
  // The home is shared by both rounds; only `TAVIK_BINARY` changes, first unset and then set. The
  // program and the `TAVIK` and `LIVE` variables must follow it together.
  for (const std::optional<std::string>& binary :
       {std::optional<std::string>{}, std::optional<std::string>{"/opt/t"}}) {
    const EnvOverride variable("TAVIK_BINARY", binary);
    const gild::support::Command command = golden::tool_command(home);
    const std::string tool = binary.value_or(default_tool);
    EXPECT_EQ(command.program, tool);
    EXPECT_FALSE(command.search_path);
    EXPECT_TRUE(command.args.empty());
    EXPECT_EQ(env_lines(command.env), env_lines(golden::sandbox_environment(home.path(), tool)));
  }
}

TEST_F(Commands, WithArgsAppendsInOrder) {
  const golden::TavikHome home;
  // The nested calls show that later arguments are added behind earlier ones, and that an empty
  // argument is kept.
  const gild::support::Command command =
      gild::support::with_args(gild::support::with_args(golden::tool_command(home), {"stop"}), {"--all", ""});
  EXPECT_EQ(command.args, (std::vector<std::string>{"stop", "--all", ""}));
}

TEST_F(Commands, DeliveryPipelineAlwaysNamesTheDefaultTool) {
  // Set to another tool on purpose: unlike `tool_command`, the pipeline must ignore it both in the
  // shell text and in the environment.
  const EnvOverride binary("TAVIK_BINARY", "/opt/elsewhere/tavik");
  const golden::TavikHome home;
  const gild::support::Command command =
      golden::delivery_pipeline(home, "hello world", {"deliver", "recvr", "senderid"});
  EXPECT_EQ(command.program, "bash");
  EXPECT_TRUE(command.search_path);
  // `shell_word` is applied here too, because the source directory may contain characters that
  // need quoting.
  EXPECT_EQ(command.args,
            (std::vector<std::string>{"-c", "echo 'hello world' | " + golden::shell_word(default_tool) +
                                                " deliver recvr senderid"}));
  EXPECT_EQ(env_lines(command.env), env_lines(golden::sandbox_environment(home.path(), default_tool)));
}

}  // namespace
