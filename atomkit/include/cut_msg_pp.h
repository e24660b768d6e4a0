// Preprocessor helpers that turn a catalogue row's argument kinds, such as (S, D, S), into a factory's
// parameter list and its argument list. Kinds: S is a text parameter, D an integer parameter (64-bit:
// an unsigned width read from a file prints as it is).
// CUT_MSG_MAP(P, sig) applies P##kind(n) to every kind: CUT_MSG_MAP(CUT_P_, (S, D)) gives
// CUT_P_S(1), CUT_P_D(2).
// atomkit area: messages
#pragma once

#define CUT_PP_CAT(a, b) CUT_PP_CAT_I(a, b)
#define CUT_PP_CAT_I(a, b) a##b
#define CUT_PP_REM(...) __VA_ARGS__
#define CUT_PP_CALL(macro, args) macro args
#define CUT_PP_NARGS(...) CUT_PP_NARGS_I(__VA_OPT__(__VA_ARGS__, ) 6, 5, 4, 3, 2, 1, 0)
#define CUT_PP_NARGS_I(_1, _2, _3, _4, _5, _6, N, ...) N

#define CUT_MSG_MAP(p, sig) CUT_PP_CALL(CUT_PP_CAT(CUT_MAP_, CUT_PP_NARGS sig), (p, CUT_PP_REM sig))
#define CUT_MAP_0(p, ...)
#define CUT_MAP_1(p, k1) p##k1(1)
#define CUT_MAP_2(p, k1, k2) p##k1(1), p##k2(2)
#define CUT_MAP_3(p, k1, k2, k3) p##k1(1), p##k2(2), p##k3(3)
#define CUT_MAP_4(p, k1, k2, k3, k4) p##k1(1), p##k2(2), p##k3(3), p##k4(4)
#define CUT_MAP_5(p, k1, k2, k3, k4, k5) p##k1(1), p##k2(2), p##k3(3), p##k4(4), p##k5(5)
#define CUT_MAP_6(p, k1, k2, k3, k4, k5, k6) p##k1(1), p##k2(2), p##k3(3), p##k4(4), p##k5(5), p##k6(6)

// The same list after a leading item: CUT_MSG_MAP_MORE(P, (S)) gives , CUT_P_S(1); nothing for ().
#define CUT_MSG_MAP_MORE(p, sig) CUT_PP_CALL(CUT_PP_CAT(CUT_MORE_, CUT_PP_NARGS sig), (p, CUT_PP_REM sig))
#define CUT_MORE_0(p, ...)
#define CUT_MORE_1(p, ...) , CUT_MAP_1(p, __VA_ARGS__)
#define CUT_MORE_2(p, ...) , CUT_MAP_2(p, __VA_ARGS__)
#define CUT_MORE_3(p, ...) , CUT_MAP_3(p, __VA_ARGS__)
#define CUT_MORE_4(p, ...) , CUT_MAP_4(p, __VA_ARGS__)
#define CUT_MORE_5(p, ...) , CUT_MAP_5(p, __VA_ARGS__)
#define CUT_MORE_6(p, ...) , CUT_MAP_6(p, __VA_ARGS__)

// Factory parameters and the argument names in parameter order.
#define CUT_P_S(n) const std::string& a##n
#define CUT_P_D(n) long long a##n
#define CUT_A_S(n) a##n
#define CUT_A_D(n) a##n
#define CUT_MSG_PARAMS(sig) CUT_MSG_MAP(CUT_P_, sig)
#define CUT_MSG_MORE_PARAMS(sig) CUT_MSG_MAP_MORE(CUT_P_, sig)
#define CUT_MSG_ARGS(sig) CUT_MSG_MAP(CUT_A_, sig)

#define CUT_MSG_CLASS_E MSG_E
#define CUT_MSG_CLASS_W MSG_W
#define CUT_MSG_CLASS_I MSG_I
