/*
 * Builds token lists during preprocessing, before any type or template is known. The per-argument
 * macro first counts its arguments, pastes that count onto a name to pick the matching numbered
 * macro, and that one works down to the one-argument form. The helpers come in pairs because an
 * operand of # or ## is not macro-expanded; the outer macro expands it first.
 */
#pragma once
// Preprocessor helpers of the compatibility headers: a macro applied to each
// of up to 16 arguments, the parentheses around an argument removed (a type
// with commas in it stands in parentheses), an argument's text. Not API.

#define GILD_DETAIL_COMPAT_CAT2(a, b) a##b
#define GILD_DETAIL_COMPAT_CAT(a, b) GILD_DETAIL_COMPAT_CAT2(a, b)
#define GILD_DETAIL_COMPAT_TEXT2(...) #__VA_ARGS__
#define GILD_DETAIL_COMPAT_TEXT(...) GILD_DETAIL_COMPAT_TEXT2(__VA_ARGS__)
#define GILD_DETAIL_COMPAT_FIRST(first, ...) first

// (a, b) gives a, b; a gives a.
#define GILD_DETAIL_COMPAT_DEPAREN(argument) \
  GILD_DETAIL_COMPAT_DEPAREN_ESCAPE(GILD_DETAIL_COMPAT_DEPAREN_ISH argument)
// Swallows one pair of parentheses: ISH (a, b) becomes ISH a, b, while ISH a has no parenthesis to
// call it and stays as it is. Both forms now start with the same token.
#define GILD_DETAIL_COMPAT_DEPAREN_ISH(...) GILD_DETAIL_COMPAT_DEPAREN_ISH __VA_ARGS__
#define GILD_DETAIL_COMPAT_DEPAREN_ESCAPE(...) GILD_DETAIL_COMPAT_DEPAREN_ESCAPE2(__VA_ARGS__)
// Pastes VAN onto that leading token, which gives the name of an empty macro, so only the argument
// itself is left.
#define GILD_DETAIL_COMPAT_DEPAREN_ESCAPE2(...) GILD_DETAIL_COMPAT_DEPAREN_VAN##__VA_ARGS__
#define GILD_DETAIL_COMPAT_DEPAREN_VANGILD_DETAIL_COMPAT_DEPAREN_ISH

// How many arguments, up to 16.
#define GILD_DETAIL_COMPAT_COUNT(...) \
  GILD_DETAIL_COMPAT_COUNT2(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
// The arguments push the descending numbers to the right: with three, a1 to a3 are taken, 16 down
// to 4 fill a4 to a16, and count is 3. An empty list still counts as 1, and with 17 arguments
// count would be the last argument itself.
#define GILD_DETAIL_COMPAT_COUNT2(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, \
                                  count, ...)                                                            \
  count

// F(a), F(b), ... for each argument.
#define GILD_DETAIL_COMPAT_EACH(F, ...) \
  GILD_DETAIL_COMPAT_CAT(GILD_DETAIL_COMPAT_EACH_, GILD_DETAIL_COMPAT_COUNT(__VA_ARGS__))(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_1(F, a) F(a)
// A macro is not expanded again inside its own expansion, so each length needs its own name.
// Commas separate the results, which therefore fit an argument or initializer list.
#define GILD_DETAIL_COMPAT_EACH_2(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_1(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_3(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_2(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_4(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_3(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_5(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_4(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_6(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_5(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_7(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_6(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_8(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_7(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_9(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_8(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_10(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_9(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_11(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_10(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_12(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_11(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_13(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_12(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_14(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_13(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_15(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_14(F, __VA_ARGS__)
#define GILD_DETAIL_COMPAT_EACH_16(F, a, ...) F(a), GILD_DETAIL_COMPAT_EACH_15(F, __VA_ARGS__)
