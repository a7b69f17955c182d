// The expression evaluator: results and precedence, names, assignment
// limits and after-effects, the error boxes, and a table of hostile texts
// that must end with the right result or message, never a crash or a hang.
#include <algorithm>
#include <random>
#include <string>

#include "core/exit_status.h"
#include "core/text.h"
#include "flow/expr.h"
#include "flow_fixture.h"
#include "host/close_request.h"
#include "host/message_box.h"
#include "host/random.h"

namespace flow_expr_test {

const char kError[] = "エラー";

class Expr : public FlowStage {
 protected:
  cStageChara* c_ = nullptr;

  void SetUp() override {
    FlowStage::SetUp();
    host::ResetMessageBoxes();
    host::SetHeadlessMessageBoxes(true);
    c_ = &MakeChara({});
    c_->m_Def.m_nMaxHP = 100;
    c_->m_nHP = 50;
    SystemData.m_bOldExpr = 0;
  }
  void TearDown() override {
    host::ResetMessageBoxes();
    ResetExitStatus();
    FlowStage::TearDown();
  }
  // The texts of the boxes shown since the last call (UTF-8), each checked
  // for the error caption.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : host::TakeShownBoxes()) {
      EXPECT_EQ(b.request.caption, kError);
      out.push_back(b.request.text);
    }
    return out;
  }
  static int32_t& C(int n) { return SaveData.m_vVars[static_cast<size_t>(n)]; }
};

TEST_F(Expr, ResultsPrecedenceAndNames) {
  struct Case {
    const char* text;
    int var;       // common variable checked afterwards
    int expected;
  } cases[] = {
      {"C3 = 10 % 3", 3, 1},
      {"C1 = (2 + 3) * 4", 1, 20},
      {"C1 = 2+3", 1, 2},                 // one word: a constant
      {"C1 = 8 - 3 - 2", 1, 3},           // left to right
      {"C1 = 2 * 5 + 1", 1, 11},
      {"C1 = 20 / 2 / 5", 1, 2},
      {"C1 = -7 % 3", 1, -1},
      {"C1 = -7 / 2", 1, -3},
      {"C1  =   ( 0 - 5 )  *  2", 1, -10},  // runs of spaces; a negative group value
      {"C1 = ((1 + 1) * (2 + 1)) * 2", 1, 12},
      {"C1 = 12abc", 1, 12},              // characters after the digits are ignored
      {"C1 = +7", 1, 7},
      {"C1 = abc", 1, 0},
      {"C1 = foo(3)", 1, 0},              // not a function: the word is a constant
      {"C4 = Cx", 4, 0},                  // C followed by no digits is C0
      {"S2 = 9", 0, 0},
      {"C1 = S2 * 2", 1, 18},
      {"C1 = my.hp + hp", 1, 100},
      {"C1 = sys.score", 1, 1234},
      {"C1 = my.score", 1, 1234},         // a system name ignores the object
      {"C1 = tg.hp", 1, 7},
      {"C1 = pl.mhp", 1, 5},              // no player: stopped, nothing stored
      {"v3 = 44", 0, 0},
      {"C1 = my.v3", 1, 44},
      {"C1 = 999999 * 999999", 1, -999999},  // wraps in 32 bits to a negative, then the clamp
      {"C1 = 2147483647 + 1", 1, -999999},
      {"C1 = -2147483648 / -1", 1, -999999},
      {"C1 = -2147483648 % -1", 1, 0},
      {"C1 = 99999999999999999999", 1, 999999},
      {"C1 = C99999999999 - C99999999999", 1, 0},
      {"C1 = -99999999999999999999", 1, -999999},
      {"C1 = C2 = 5", 1, 6},              // the first "=" stores C2's value; the second has no storage
  };
  cStageChara& t = MakeChara({}, 8, 5);
  t.m_nHP = 7;
  SetCharaTarget(*c_, 0, &t, 1);
  SaveData.m_nScore = 1234;
  for (const auto& k : cases) {
    C(1) = 5;
    C(2) = 6;
    EvalCode(k.text, *c_);
    if (k.var != 0) {
      EXPECT_EQ(C(k.var), k.expected) << k.text;
    }
  }
  EXPECT_EQ(stageVars_[2], 9);
  EXPECT_EQ(c_->m_vCharaVar[3], 44);
  ResetExitStatus();
  host::TakeShownBoxes();
}

TEST_F(Expr, OldRulesKeepTheRightOperand) {
  // Old rules: 2 * 5 + 1 is 6 (the 5 stays to be added to 1), and "="
  // takes its right neighbour, the product.
  SystemData.m_bOldExpr = 1;
  EvalCode("C1 = (2 * 5 + 1)", *c_);
  EXPECT_EQ(C(1), 6);
  EvalCode("C1 = 2 * 5 + 1", *c_);
  EXPECT_EQ(C(1), 10);
  EvalCode("C1 = (8 - 3 - 2)", *c_);
  EXPECT_EQ(C(1), 1);  // 8 - 3 leaves the 3 to meet the 2

  SystemData.m_bOldExpr = 0;
  EvalCode("C1 = 2 * 5 + 1", *c_);
  EXPECT_EQ(C(1), 11);
}

TEST_F(Expr, AssignmentLimitsAndAfterEffects) {
  // HP stops at 0 and the running character's gauge shows the change.
  c_->m_nHP = 5;
  EXPECT_EQ(EvalCode("my.hp = my.hp - 5", *c_), 1);
  EXPECT_EQ(c_->m_nHP, 0);
  EXPECT_GT(c_->m_HPGauge.nFrames, 0);
  EXPECT_DOUBLE_EQ(c_->m_HPGauge.dChanged, -5.0 * 50 / 100);
  EvalCode("hp = 500", *c_);
  EXPECT_EQ(c_->m_nHP, 100);  // clamped to the maximum
  // A maximum of 0 stores 1 and holds the HP to it.
  EvalCode("mhp = 0", *c_);
  EXPECT_EQ(c_->m_Def.m_nMaxHP, 1);
  EXPECT_EQ(c_->m_nHP, 1);
  // Byte and 16-bit statuses are clamped, then stored at their width.
  EvalCode("z = 300", *c_);
  EvalCode("cid = -5", *c_);
  EvalCode("imp = -30", *c_);
  EvalCode("stop = 70000", *c_);
  EXPECT_EQ(c_->m_Def.m_nZ, 7);
  EXPECT_EQ(c_->m_Def.m_nCharaId, 0);
  EXPECT_EQ(c_->m_Def.m_nBodyImpact, -20);
  EXPECT_EQ(c_->m_Def.m_nStopEase, 200);
  // Unlimited lives read 0 and stay unlimited; limited ones are held to 99.
  SaveData.m_nLife = kUnlimitedLives;
  EvalCode("C1 = life", *c_);
  EvalCode("life = 5", *c_);
  EXPECT_EQ(C(1), 0);
  EXPECT_EQ(SaveData.m_nLife, kUnlimitedLives);
  SaveData.m_nLife = 3;
  EvalCode("life = life + 200", *c_);
  EXPECT_EQ(SaveData.m_nLife, 99);
  // Time and the scroll speeds: clamped; the axis takes the new speed.
  timeLeft_ = 5;
  EvalCode("time = -1", *c_);
  EXPECT_EQ(timeLeft_, 0);
  StageData.m_bAutoScrollX = 1;
  EvalCode("scrlx = 1000", *c_);
  EXPECT_EQ(StageData.m_nScrollSpeedX, 480);
  EXPECT_GT(PlayScrollX().m_dSpeed, 0);
  // An empty target slot stops without a message and changes nothing.
  C(1) = 3;
  EXPECT_EQ(EvalCode("C1 = 4 + tg2.hp", *c_), 0);
  EXPECT_EQ(C(1), 3);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Expr, ErrorBoxes) {
  struct Case {
    const char* text;
    const char* box;
  } cases[] = {
      {"C1 = (1 + 2", "\")\"が見つかりません！"},
      {"C1 = rand(1, 2", "関数 rand で\")\"が見つかりません！"},
      {"C1 = rand(1)", "関数 rand の引数が不正です！"},
      {"C1 = rand(1, 2, 3)", "関数 rand の引数が不正です！"},
      {"C1 = rand( , )", "関数 rand の引数が不正です！"},
      {"foo.hp = 1", "オブジェクト \"foo.\" が認識できません！"},
      {"C1 = foo.hp", "オブジェクト \"foo.\" が認識できません！"},
      {"C1 = 2 + xx.hp * 3", "オブジェクト \"xx.\" が認識できません！"},
      {"C1 = my.foo.hp", "オブジェクト \"foo.\" が認識できません！"},
      {"sys.hp = 1", "オブジェクト \"sys.\" が認識できません！"},
      {"5 = 3", "代入先が不正です！"},
      {"C3 = 7 / 0", "0除算が行われました！(C3 = 7 / 0)"},
      {"C3 = (7 % (1 - 1))", "0除算が行われました！(7 % 0)"},
  };
  for (const auto& k : cases) {
    C(1) = C(3) = 77;
    EXPECT_EQ(EvalCode(k.text, *c_), 0) << k.text;
    EXPECT_EQ(Boxes(), std::vector<std::string>{k.box}) << k.text;
    EXPECT_EQ(C(1), 77) << k.text;
    EXPECT_EQ(C(3), 77) << k.text;
  }
  // Assignments made before the error stay; the gauge is not shown.
  EXPECT_EQ(EvalCode("(my.hp = 10) / 0", *c_), 0);
  EXPECT_EQ(c_->m_nHP, 10);
  EXPECT_EQ(c_->m_HPGauge.nFrames, 0);
  Boxes();
}

TEST_F(Expr, RandDrawsFromTheActiveContextInOrder) {
  host::RandContext a, b;
  a.seed = b.seed = 99;
  {
    host::ScopedRandContext use(a);
    EvalCode("S1 = rand(1, 6) * 10", *c_);
    EvalCode("S2 = rand(6, 1) + rand(-2147483648, 2147483647)", *c_);
  }
  host::ScopedRandContext use(b);
  const int first = RandRange(1, 6) * 10;
  EXPECT_EQ(stageVars_[1], first);
  EXPECT_TRUE(first >= 10 && first <= 60 && first % 10 == 0);
  EXPECT_EQ(a.seed, (RandRange(1, 6), RandRange(0, 1), b.seed));
}

TEST_F(Expr, HostileTextsEndWithTheirResultOrMessage) {
  auto nest = [](int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '(') + inner + std::string(static_cast<size_t>(depth), ')');
  };
  std::string sum = "C1 = 1";
  for (int i = 0; i < 50000; ++i) sum += " + 1";
  // A long product that wraps many times: the two's-complement result.
  std::string product = "C1 = 1";
  uint32_t wrapped = 1;
  for (int i = 0; i < 20000; ++i) {
    product += " * 3";
    wrapped *= 3u;
  }
  const int productValue = std::clamp(static_cast<int32_t>(wrapped), -999999, 999999);
  std::string word(200000, '9');
  std::string groups = "C1 = 0";
  for (int i = 0; i < 5000; ++i) groups += " + (1)";
  struct Case {
    std::string text;
    int result;        // EvalCode's result
    int c1;            // C1 afterwards (C1 starts at 5)
    const char* box;   // the one box, or null for none
  } cases[] = {
      {"", 1, 5, nullptr},
      {"     ", 1, 5, nullptr},
      {"( )", 1, 5, nullptr},
      {"( ( ( ) ) )", 1, 5, nullptr},
      {"C1 = " + nest(60, "3"), 1, 3, nullptr},
      {"C1 = " + nest(100000, "3"), 0, 5, "括弧の入れ子が深すぎます！"},
      {nest(100000, "") , 0, 5, "括弧の入れ子が深すぎます！"},
      {std::string(100000, '('), 0, 5, "\")\"が見つかりません！"},
      {std::string(100000, ')'), 1, 5, nullptr},
      {")))(((", 1, 5, nullptr},
      {sum, 1, 50001, nullptr},
      {product, 1, productValue, nullptr},
      {groups, 1, 5000, nullptr},
      {"C1 = " + word, 1, 999999, nullptr},
      {"C1 = " + std::string(100000, 'x'), 1, 0, nullptr},
      {"C1 = rand(rand(1, 1), rand(1, 1))", 1, 1, nullptr},
      {"C1 = " + nest(50, "rand(1, 1)"), 1, 1, nullptr},
      {"C1 = 1 / 0 / 0", 0, 5, "0除算が行われました！(C1 = 1 / 0 / 0)"},
      {"rand(", 0, 5, "関数 rand で\")\"が見つかりません！"},
      {"C1 = \x82\xa0\x82\xa0 + 2", 1, 2, nullptr},  // double-byte text is a constant 0
      {".", 0, 5, "オブジェクト \".\" が認識できません！"},
      {"my.my.my.C1 = 6", 1, 6, nullptr},
  };
  for (const auto& k : cases) {
    C(1) = 5;
    EXPECT_EQ(EvalCode(k.text, *c_), k.result) << k.text.substr(0, 60);
    EXPECT_EQ(C(1), k.c1) << k.text.substr(0, 60);
    auto boxes = Boxes();
    if (k.box) {
      EXPECT_EQ(boxes, std::vector<std::string>{k.box}) << k.text.substr(0, 60);
    } else {
      EXPECT_TRUE(boxes.empty()) << k.text.substr(0, 60);
    }
  }
}

TEST_F(Expr, AnOperatorWithoutAnOperandTakesTheCheckedAccess) {
  for (const char* text : {"=", "C1 =", "= 5", "+ + +", "C1 = 5 *"}) {
    const int closes = host::CloseRequestCount();
    C(1) = 5;
    EXPECT_EQ(EvalCode(text, *c_), 0) << text;
    EXPECT_EQ(host::CloseRequestCount(), closes + 1) << text;
    EXPECT_EQ(C(1), 5) << text;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Expr, DivisionBoxIsCutAtACharacterBoundary) {
  // The box holds 1,023 bytes; the expression makes the cut fall in the
  // middle of a double-byte character unless it is cut with care.
  std::string text = "C1 = 7 / 0  ";
  for (int i = 0; i < 600; ++i) text += "\x82\xa0";  // あ
  EXPECT_EQ(EvalCode(text, *c_), 0);
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& box = boxes[0];
  EXPECT_EQ(box.find("\xEF\xBF\xBD"), std::string::npos);  // no broken character
  EXPECT_EQ(box.substr(box.size() - 3), "あ");
  EXPECT_NE(box.find("(C1 = 7 / 0  "), std::string::npos);
  // 34 bytes before the first character, then 494 whole ones: 1,022 bytes.
  EXPECT_EQ(box.size(), std::string("0除算が行われました！(C1 = 7 / 0  ").size() + 494u * 3);
}

TEST_F(Expr, RandomTextsNeverFault) {
  // Words from the language and a few hostile ones, joined at random.
  const char* const words[] = {"C1", "S1", "v1", "hp", "my.hp", "tg.sp", "pl.z", "sys.time", "=", "+", "-",
                               "*", "/", "%", "0", "-1", "2147483647", "(", ")", "rand(1,", "2)", "( )",
                               "x.y", "life", "score", "99999999999", "C1001", "S-1", "mark", "sight"};
  std::mt19937 gen(12345);
  std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1), len(1, 12);
  host::RandContext ctx;
  host::ScopedRandContext use(ctx);
  for (int i = 0; i < 400; ++i) {
    std::string text;
    for (size_t n = len(gen), k = 0; k < n; ++k) text += std::string(words[pick(gen)]) + (gen() % 4 ? " " : "");
    const int r = EvalCode(text, *c_);
    EXPECT_TRUE(r == 0 || r == 1);
    EXPECT_GE(c_->m_nHP, 0);
    EXPECT_LE(C(1), 999999);
    EXPECT_GE(C(1), -999999);
  }
  host::TakeShownBoxes();
}

// Through the command table: a code command and a status command of 10
// frames each do their work once, in their first step.
TEST_F(Expr, CommandsWorkOnceThroughTheTable) {
  cFlowCmd code = Cmd(kCmdCode, 10);
  code.m_strText = "C1 = C1 + 1";
  cFlowCmd add = Cmd(kCmdStatus, 10, 0, std::vector<int32_t>(18, 0));
  add.m_vParam[0] = 1;  // common variable 2, add 5
  add.m_vParam[2] = 2;
  add.m_vParam[5] = 1;
  add.m_vParam[7] = 5;
  cStageChara& c = MakeChara({Flow(kTrigNone, {code, add})});
  C(1) = C(2) = 0;
  FlowCurrent().m_lpChara = &c;
  cFlowRun& run = c.m_vFlowRun[0];
  run.Start();
  int steps = 0;
  while (!run.Update() && steps < 1000) ++steps;
  EXPECT_GT(steps, 10);
  EXPECT_EQ(C(1), 1);
  EXPECT_EQ(C(2), 5);
}

}  // namespace flow_expr_test
