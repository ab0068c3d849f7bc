// String: the engine's mutable byte string. An unassigned string (null data) is distinct
// from an assigned empty one. Capacity grows in steps of exactly 32 bytes.
#pragma once

namespace adv {

class String {
 public:
  static constexpr int kGrowStep = 32;
  // The longest text a String holds. Lengths are ints; growing past this is a fatal error
  // ("string too long"), never a wrapped length.
  static constexpr int kMaxLength = 0x7fffffff - 2 * kGrowStep;
  // Test seam: a lower limit (0 restores kMaxLength), so the fatal path can be reached
  // without gigabytes.
  static void SetLengthLimit(int limit);

  String() = default;
  String(const char* text);  // NOLINT: implicit by design, like a C string
  String(const String& other);
  String(String&& other) noexcept;
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  String& operator=(const char* text);
  ~String();

  // Writing.
  void Assign(const char* text);
  void Assign(const String& other);
  void WriteAt(int pos, const char* text);
  void Append(const char* text);
  void Append(char c);
  void Append(const String& other);
  // Appends `n` bytes of `text` (which need not be terminated). A non-null text makes an
  // unassigned string assigned even when n is 0.
  void AppendBytes(const char* text, int n);
  // Assigns `n` bytes of `text`; null: Clear().
  void AssignBytes(const char* text, int n);
  void AppendInt(int n);
  void AppendFloat(float x);
  void Clear();
  void Shrink();
  void ReplaceChar(char from, char to);
  void Replace(const char* from, const char* to);
  void Overwrite(int pos, const char* text);
  void OverwriteEnd(const char* text);
  void CutEnd(const char* s);
  void CutEnd(const String& s);
  void Trim();
  void SetBetween(const char* left, const char* right, const char* src);
  void SetBetween(const char* left, const char* right);

  // Queries.
  const char* CStr() const { return Data; }
  int Length() const { return Len; }
  int Capacity() const { return Cap; }
  bool IsAssigned() const { return Data != nullptr; }
  bool Equals(const char* s) const;
  bool Equals(const String& other) const { return Equals(other.CStr()); }
  bool Differs(const char* s) const { return !Equals(s); }
  bool Differs(const String& other) const { return !Equals(other); }
  int Compare(const char* s) const;
  int Find(const char* s, int from) const;
  int FindChar(char c, int from) const;
  bool ContainsChar(char c) const { return FindChar(c, 0) >= 0; }
  bool Contains(const char* s) const;
  bool MatchAt(const char* s, int n, int pos) const;
  bool IsBlank() const;
  const char* Right(int n) const;
  // The two copies below are allocated with new[]; the caller frees them with delete[].
  char* Sub(int start, int n) const;
  char* SubFromEnd(int back, int n) const;

  // Makes the buffer exactly 32 bytes larger, keeping the text.
  void Grow();

 private:
  void Reserve(long long needed);       // grows in 32-byte steps until Capacity > needed
  bool Inside(const char* text) const;  // `text` points into this string's buffer

  char* Data = nullptr;
  int Len = 0;
  int Cap = 0;
};

}  // namespace adv
