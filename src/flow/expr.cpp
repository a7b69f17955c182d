// The expression evaluator of the code command.
//
// An expression is first freed of its groups and function calls (Paren),
// each replaced in the text by its decimal value, then the flat rest is cut
// into words at spaces (Flat): each word becomes a token whose value is read
// at once, and three passes combine the tokens by precedence (* / %, then
// + -, then =), each left-associative.
#include "flow/expr.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/message_box.h"
#include "core/text.h"
#include "flow/flow_env.h"
#include "flow/flow_exec.h"
#include "flow/flow_run.h"
#include "ja_text.h"
#include "play/chara.h"
#include "play/hero.h"
#include "play/scene_stage.h"
#include "play/scroll_axis.h"
#include "play/stage_lists.h"
#include "records/flow_cmd.h"
#include "records/save_data.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_switches.h"

namespace {

constexpr int kVarMin = -999999, kVarMax = 999999;
// Groups and calls nest at most this deep; a deeper text is refused with a
// message instead of exhausting the stack.
constexpr int kMaxDepth = 64;
// Box texts are formatted into 1,024 bytes.
constexpr size_t kBoxTextMax = 1023;

const char* const kOperators[] = {"=", "+", "-", "*", "/", "%"};
const int kPrecedence[] = {2, 1, 1, 0, 0, 0};
enum { kOpAssign, kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod };

enum { kObjMy, kObjTg, kObjTg1, kObjTg2, kObjTg3, kObjTg4, kObjPl, kObjSys };
const char* const kObjects[] = {"my", "tg", "tg1", "tg2", "tg3", "tg4", "pl", "sys"};

const char* const kStatusNames[] = {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "hp", "sp", "mhp",
                                    "msp", "cid", "z", "mark", "sight", "power", "imp", "def", "impd",
                                    "stop", "getsc"};
enum { kNameV8 = 7, kNameHp, kNameSp, kNameMhp, kNameMsp, kNameCid, kNameZ, kNameMark, kNameSight,
       kNamePower, kNameImp, kNameDef, kNameImpd, kNameStop, kNameGetsc };
const char* const kSystemNames[] = {"time", "scrlx", "scrly", "score", "life"};
enum { kSysNameTime, kSysNameScrlX, kSysNameScrlY, kSysNameScore, kSysNameLife };

template <size_t N>
int Find(const char* const (&table)[N], const std::string& s) {
  for (size_t i = 0; i < N; ++i)
    if (s == table[i]) return static_cast<int>(i);
  return -1;
}

struct CodeToken {
  int nKind = 0;  // 0 constant, 1 variable, 2 status, 3 system value, 4 operator
  int nValue = 0;
  void* lpStore = nullptr;  // none for constants and operators
  int nWidth = 4;           // 1, 2 or 4 bytes
  int nOp = 0;
  int nMin = kVarMin, nMax = kVarMax;
  int nStatus = -1;
  int nSystem = -1;
  cChara* lpObj = nullptr;
};

// An optional sign and decimal digits; whatever follows the digits is
// ignored and a text without digits is 0. Held to the int range.
int ReadNumber(const char* p) {
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > int64_t{INT_MAX} + 1) v = int64_t{INT_MAX} + 1;
  }
  if (neg) v = -v;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

int32_t Wrap(uint32_t u) { return static_cast<int32_t>(u); }

void ShowError(const char* fmt, const std::string& arg = std::string()) {
  std::string text = fmt;
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, arg);
  // Cut to the box's buffer without splitting a double-byte character.
  if (text.size() > kBoxTextMax) {
    size_t i = 0;
    while (i < text.size()) {
      const size_t n = IsSjisPair(text.c_str() + i) ? 2 : 1;
      if (i + n > kBoxTextMax) break;
      i += n;
    }
    text.resize(i);
  }
  ErrBox(text.c_str());
}

struct Result {
  bool bEmpty = false;  // nothing was left to evaluate
  int nValue = 0;
};

class Evaluator {
 public:
  explicit Evaluator(cChara& c) : m_c(c) {}
  bool m_bError = false;

  // Groups and calls, then the flat rest. False after an error.
  bool Paren(std::string text, int depth, Result& out);

 private:
  cChara& m_c;

  bool Flat(const std::string& text, Result& out);
  bool MakeToken(const std::string& word, size_t memberAt, int obj, CodeToken& t);
  bool Combine(CodeToken& a, const CodeToken& op, const CodeToken& b, const std::string& text, int& r);
  bool Assign(const CodeToken& a, int v, int& r);
  void Fail() { m_bError = true; }
};

// The index of the ")" that closes the "(" at `open`, or npos.
size_t MatchParen(const std::string& s, size_t open) {
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    else if (s[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

bool Evaluator::Paren(std::string text, int depth, Result& out) {
  if (depth > kMaxDepth) {
    ShowError(ja::ExprTooDeep);
    Fail();
    return false;
  }
  size_t word = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == ' ') {
      word = ++i;
      continue;
    }
    if (ch != '(') {
      ++i;
      continue;
    }
    if (i == word) {
      // A group: its value replaces it, and the word is read again.
      const size_t close = MatchParen(text, i);
      if (close == std::string::npos) {
        ShowError(ja::ExprNoCloseParen);
        Fail();
        return false;
      }
      Result inner;
      if (!Paren(text.substr(i + 1, close - i - 1), depth + 1, inner)) return false;
      text.replace(i, close - i + 1, inner.bEmpty ? std::string() : std::to_string(inner.nValue));
      i = word;
      continue;
    }
    const std::string name = text.substr(word, i - word);
    if (name != "rand") {
      ++i;  // any other name stays in the text (its word reads as a constant)
      continue;
    }
    const size_t close = MatchParen(text, i);
    if (close == std::string::npos) {
      ShowError(ja::ExprFuncNoCloseParen, name);
      Fail();
      return false;
    }
    // Arguments split at the commas outside inner parentheses.
    std::vector<int> args;
    int nest = 0;
    size_t from = i + 1;
    for (size_t k = i + 1; k <= close; ++k) {
      const char a = text[k];
      if (a == '(') ++nest;
      else if (a == ')' && k != close) --nest;
      if (k == close || (a == ',' && nest == 0)) {
        const std::string arg = text.substr(from, k - from);
        if (!Blank(arg)) {
          Result r;
          if (!Paren(arg, depth + 1, r)) return false;
          if (!r.bEmpty) args.push_back(r.nValue);
        }
        from = k + 1;
      }
    }
    if (args.size() != 2) {
      ShowError(ja::ExprFuncArgs, name);
      Fail();
      return false;
    }
    const int lo = args[0] < args[1] ? args[0] : args[1];
    const int hi = args[0] < args[1] ? args[1] : args[0];
    text.replace(word, close - word + 1, std::to_string(RandRange(lo, hi)));
    i = word;
  }
  return Flat(text, out);
}

bool Evaluator::Flat(const std::string& text, Result& out) {
  // Tokens, one per word.
  cVector<CodeToken> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const size_t start = i;
    size_t member = start;  // start of the part after the last object name
    int obj = -1;           // -1: none named, the running character
    for (; i < text.size() && text[i] != ' '; ++i) {
      if (text[i] != '.') continue;
      const std::string name = text.substr(member, i - member);
      const int found = Find(kObjects, name);
      if (found < 0) {
        // One rule wherever the name stands, read or written: a name outside
        // the table is an error, never a stand-in for the running character.
        ShowError(ja::ExprUnknownObject, name);
        Fail();
        return false;
      }
      obj = found;
      member = i + 1;
    }
    const std::string word = text.substr(start, i - start);
    CodeToken t;
    if (!MakeToken(word, member - start, obj, t)) return false;
    tokens.push_back(t);
  }
  if (tokens.empty()) {
    out.bEmpty = true;
    return true;
  }

  // Three passes; the first operator of the pass's precedence takes its
  // neighbours. New rules: the three tokens become the result. Old rules:
  // the left operand and the operator become the result and the right
  // operand stays, to be the left operand of the next operator.
  const bool oldRules = OldExpression(SystemData);
  bool any = false;
  int last = 0;
  for (int pass = 0; pass < 3; ++pass) {
    cVector<CodeToken> done;
    done.reserve(tokens.size());
    for (size_t k = 0; k < tokens.size();) {
      const CodeToken& t = tokens[k];
      if (t.nKind != 4 || kPrecedence[t.nOp] != pass) {
        done.push_back(t);
        ++k;
        continue;
      }
      // An operator at either end has no operand there: the checked access
      // of the token list reports it and closes the program.
      const int count = static_cast<int>(done.size() + tokens.size() - k);
      if (done.empty()) {
        ReportBadIndex('V', -1, count, static_cast<int>(sizeof(CodeToken)));
        Fail();
        return false;
      }
      if (k + 1 >= tokens.size()) {
        ReportBadIndex('V', static_cast<int>(done.size()) + 1, count, static_cast<int>(sizeof(CodeToken)));
        Fail();
        return false;
      }
      int r = 0;
      if (!Combine(done.back(), t, tokens[k + 1], text, r)) return false;
      CodeToken res;
      res.nValue = r;
      done.back() = res;
      any = true;
      last = r;
      k += oldRules ? 1 : 2;
    }
    tokens.swap(done);
  }
  out.nValue = any ? last : tokens.back().nValue;
  return true;
}

bool Evaluator::MakeToken(const std::string& word, size_t memberAt, int obj, CodeToken& t) {
  if (memberAt == 0) {
    const int op = Find(kOperators, word);
    if (op >= 0) {
      t.nKind = 4;
      t.nOp = op;
      return true;
    }
  }
  const std::string m = word.substr(memberAt);
  // The object named before the member.
  cChara* ch = &m_c;
  switch (obj) {
    case kObjTg:
    case kObjTg1: ch = m_c.m_vTarget.At(0); break;
    case kObjTg2: ch = m_c.m_vTarget.At(1); break;
    case kObjTg3: ch = m_c.m_vTarget.At(2); break;
    case kObjTg4: ch = m_c.m_vTarget.At(3); break;
    case kObjPl: ch = Players.empty() ? nullptr : &Players.front(); break;
    case kObjSys: ch = nullptr; break;
    default: break;
  }
  // An empty target slot stops the evaluation without a message.
  if (ch == nullptr && obj != kObjSys) {
    Fail();
    return false;
  }
  if (!m.empty() && (m[0] == 'C' || m[0] == 'S')) {
    const int n = ReadNumber(m.c_str() + 1);
    cVector<int32_t>* list = m[0] == 'C' ? &SaveData.m_vVars : FlowEnv().lpStageVar;
    t.nKind = 1;
    if (list == nullptr || list->empty()) return true;  // no game: a constant 0
    int32_t& v = list->At(n);
    t.lpStore = &v;
    t.nValue = v;
    return true;
  }
  const int status = Find(kStatusNames, m);
  if (status >= 0) {
    if (ch == nullptr) {
      // A status needs a character: "sys" has none.
      ShowError(ja::ExprUnknownObject, kObjects[kObjSys]);
      Fail();
      return false;
    }
    cCharaDef& d = ch->m_Def;
    t.nKind = 2;
    t.nStatus = status;
    t.lpObj = ch;
    auto at = [&](auto& field, int lo, int hi) {
      t.lpStore = &field;
      t.nWidth = static_cast<int>(sizeof(field));
      t.nMin = lo;
      t.nMax = hi;
    };
    switch (status) {
      case kNameHp: at(ch->m_nHP, 0, d.m_nMaxHP > 0 ? d.m_nMaxHP : 0); t.nValue = ch->m_nHP; break;
      case kNameSp: at(ch->m_nSP, 0, d.m_nMaxSP > 0 ? d.m_nMaxSP : 0); t.nValue = ch->m_nSP; break;
      case kNameMhp: at(d.m_nMaxHP, 1, 999999); t.nValue = d.m_nMaxHP; break;
      case kNameMsp: at(d.m_nMaxSP, 1, 999999); t.nValue = d.m_nMaxSP; break;
      case kNameCid: at(d.m_nCharaId, 0, 99); t.nValue = static_cast<int8_t>(d.m_nCharaId); break;
      case kNameZ: at(d.m_nZ, 0, 7); t.nValue = static_cast<int8_t>(d.m_nZ); break;
      case kNameMark: at(d.m_nBadgeNo, 0, 119); t.nValue = d.m_nBadgeNo; break;
      case kNameSight: at(d.m_nViewRange, 0, 40); t.nValue = static_cast<int8_t>(d.m_nViewRange); break;
      case kNamePower: at(d.m_nBodyPower, kVarMin, kVarMax); t.nValue = d.m_nBodyPower; break;
      case kNameImp: at(d.m_nBodyImpact, -20, 20); t.nValue = d.m_nBodyImpact; break;
      case kNameDef: at(d.m_nDefence, 0, 999999); t.nValue = d.m_nDefence; break;
      case kNameImpd: at(d.m_nImpactResist, 0, 20); t.nValue = static_cast<int8_t>(d.m_nImpactResist); break;
      case kNameStop: at(d.m_nStopEase, 0, 200); t.nValue = d.m_nStopEase; break;
      case kNameGetsc: at(d.m_nScore, kVarMin, kVarMax); t.nValue = d.m_nScore; break;
      default: {  // v1-v8
        if (ch->m_vCharaVar.empty()) {
          t = CodeToken{};
          return true;
        }
        int& v = ch->m_vCharaVar.At(status + 1);
        at(v, kVarMin, kVarMax);
        t.nValue = v;
        break;
      }
    }
    return true;
  }
  const int sys = Find(kSystemNames, m);
  if (sys >= 0) {
    t.nKind = 3;
    t.nSystem = sys;
    switch (sys) {
      case kSysNameTime:
        if (FlowEnv().lpTimeLeft == nullptr) return true;
        t.lpStore = FlowEnv().lpTimeLeft;
        t.nValue = *FlowEnv().lpTimeLeft;
        t.nMin = 0, t.nMax = 999;
        return true;
      case kSysNameScrlX:
        t.lpStore = &StageData.m_nScrollSpeedX;
        t.nValue = StageData.m_nScrollSpeedX;
        t.nMin = -480, t.nMax = 480;
        return true;
      case kSysNameScrlY:
        t.lpStore = &StageData.m_nScrollSpeedY;
        t.nValue = StageData.m_nScrollSpeedY;
        t.nMin = -480, t.nMax = 480;
        return true;
      case kSysNameScore:
        t.lpStore = &SaveData.m_nScore;
        t.nValue = SaveData.m_nScore;
        t.nMin = 0, t.nMax = 999999;
        return true;
      default:  // lives: unlimited reads 0 and stays unlimited
        t.lpStore = &SaveData.m_nLife;
        if (SaveData.m_nLife == kUnlimitedLives) {
          t.nValue = 0;
          t.nMin = t.nMax = kUnlimitedLives;
        } else {
          t.nValue = SaveData.m_nLife;
          t.nMin = 0, t.nMax = 99;
        }
        return true;
    }
  }
  t.nValue = ReadNumber(m.c_str());
  return true;
}

bool Evaluator::Combine(CodeToken& a, const CodeToken& op, const CodeToken& b, const std::string& text, int& r) {
  const int x = a.nValue, y = b.nValue;
  switch (op.nOp) {
    case kOpAdd: r = Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)); return true;
    case kOpSub: r = Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)); return true;
    case kOpMul: r = Wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)); return true;
    case kOpDiv:
    case kOpMod:
      if (y == 0) {
        ShowError(ja::ExprDivZero, text);
        Fail();
        return false;
      }
      // INT_MIN / -1 wraps to INT_MIN, and its remainder is 0.
      if (y == -1) r = op.nOp == kOpDiv ? Wrap(0u - static_cast<uint32_t>(x)) : 0;
      else r = op.nOp == kOpDiv ? x / y : x % y;
      return true;
    default: return Assign(a, y, r);
  }
}

bool Evaluator::Assign(const CodeToken& a, int v, int& r) {
  if (a.lpStore == nullptr || a.nKind < 1 || a.nKind > 3) {
    ShowError(ja::ExprBadAssign);
    Fail();
    return false;
  }
  const int value = v < a.nMin ? a.nMin : v > a.nMax ? a.nMax : v;
  switch (a.nWidth) {
    case 1: *static_cast<uint8_t*>(a.lpStore) = static_cast<uint8_t>(value); break;
    case 2: *static_cast<int16_t*>(a.lpStore) = static_cast<int16_t>(value); break;
    default: *static_cast<int32_t*>(a.lpStore) = value; break;
  }
  r = value;
  if (a.nKind == 2) {
    cChara& o = *a.lpObj;
    switch (a.nStatus) {
      case kNameHp:
        if (&o != &m_c && o.m_nHP <= 0 && lpPlayScene != nullptr) lpPlayScene->m_bHpChanged = 1;
        break;
      case kNameMhp:
        o.m_nHP = o.m_nHP < 1 ? 1 : o.m_nHP > o.m_Def.m_nMaxHP ? o.m_Def.m_nMaxHP : o.m_nHP;
        break;
      case kNameMsp:
        o.m_nSP = o.m_nSP < 1 ? 1 : o.m_nSP > o.m_Def.m_nMaxSP ? o.m_Def.m_nMaxSP : o.m_nSP;
        break;
      case kNameSight:
        if (!o.m_bStageChara) {
          o.m_nViewRadius = value * 16;
          if (lpPlayScene != nullptr) lpPlayScene->CreateViewSurfaces(65, 66);
        }
        break;
      default: break;
    }
  } else if (a.nKind == 3) {
    if (a.nSystem == kSysNameScrlX) PlayScrollX().SetAutoScroll(StageData.m_bAutoScrollX, StageData.m_nScrollSpeedX);
    if (a.nSystem == kSysNameScrlY) PlayScrollY().SetAutoScroll(StageData.m_bAutoScrollY, StageData.m_nScrollSpeedY);
  }
  return true;
}

}  // namespace

int EvalCode(const std::string& text, cChara& c) {
  const int hp = c.m_nHP, sp = c.m_nSP;
  Evaluator e(c);
  Result r;
  if (!e.Paren(text, 0, r) || e.m_bError) return 0;
  if (c.m_nHP != hp) c.ShowHPGauge(c.m_nHP - hp);
  if (c.m_nSP != sp) c.ShowSPGauge(c.m_nSP - sp);
  return 1;
}

int CmdCode(cChara& c, cFlowCmd& cmd) { return EvalCode(cmd.m_strText, c); }

int CmdCode(cChara& c, cFlowCmdRun& run) {
  // The work is done in the command's first step; the rest is its time.
  if (run.m_bStarted || run.m_lpCmd == nullptr) return 0;
  run.m_bStarted = 1;
  return CmdCode(c, *run.m_lpCmd);
}
