// The message catalogue as documented: per message, its id name, id, type letter, whether it is an
// instance message (the design object comes before the arguments), its number of other arguments,
// its severity level (-1 for none; k_level_unstated where the documentation gives none) and its
// text. Copied from the documented message tables, not from the catalogue's own rows, so that the
// catalogue test notices a row whose id, kind or text has drifted.
#pragma once

#include <climits>

namespace cut_msg_test {

// Marks a level the documentation leaves open, which differs from -1, the documented statement
// that a message has no level. The levels written in the table are -1, 0 and 1, so INT_MIN cannot
// collide with one of them. Code that reads a row has to test for this value before it compares
// levels; taken as a number it would match no real level. It stands in the leading block of rows,
// those whose names contain LEGALITY_RULE, for example 129032, while the row right after that
// block, 21787, states -1.
constexpr int k_level_unstated = INT_MIN;

// A plain aggregate filled by position, so the order of the fields is the order of the values in
// each row of k_stated_rows. Moving or inserting a field means rewriting the rows with it. The
// compiler would not notice a swap of args and level, since both are int and sit side by side:
// 15003 is written "3, 1", which means three arguments at level 1, and "1, 3" would compile just
// as well. A row cut short would also compile, with the fields left out set to zero or null. The
// two pointers refer to string literals, so a row owns nothing and can be copied freely.
struct STATED_ROW {
  // The id name as text, so a test can show it or look it up without the catalogue's own
  // constants. The prefix carries the type letter: ECUT_ goes with 'E', WCUT_ with 'W' and ICUT_
  // with 'I'. Some names differ in that prefix alone and are still separate messages with separate
  // ids: ECUT_CUT_MAC_PORT_CLEAR_IS_VCC is 19204 and WCUT_CUT_MAC_PORT_CLEAR_IS_VCC is 15356, both
  // with the same text. A name must therefore be matched whole, prefix included. Its spelling is
  // part of the identifier, so it is copied letter for letter.
  const char* name;
  // The number a posted message is recognised by. The legality tests compare it directly: 15884 is
  // the buried-port error and 22848 the enum parameter error that
  // test_cut_legality_buried_and_enum.cpp expects, and the load test looks up 20448 and 129000.
  // Values go past 65535, so a 16-bit type would truncate them: 129032 would become 63496. The
  // rows are not sorted by id (the first four are 129032, 129031, 129049 and 22848), so finding
  // one takes a scan or an index built first, not a binary search.
  unsigned id;
  // One of 'E', 'W' or 'I', for error, warning and info. It is a letter, not a MSG_TYPE value, so
  // it has to be mapped before it is compared with what the registry returns. The load test shows
  // two of the pairs: 20448, 'E' here, is registered as MSG_TYPE_ERROR, and 129000, 'W' here, as
  // MSG_TYPE_WARNING. The type cannot be told from the text, because an error and a warning may
  // share one: 129001 is 'E' and 129000 is 'W' with identical wording.
  char type;
  // True where the message takes a design object ahead of its arguments. That object is neither
  // counted in args nor given a number in the text: 18410 is an instance message with args 2, and
  // its text uses %1 and %2 for those two arguments. The flag therefore changes how a message is
  // posted, not how its placeholders are read. It cannot be guessed from the wording either: 15357
  // and 15356 both name a primitive, a port and an index through three arguments, yet 15357 is an
  // instance message and 15356 is not.
  bool instance;
  // Counts distinct arguments, not placeholders, because a text may use one argument several
  // times. In 129043 the location %3 appears twice, so the text holds six placeholders while args
  // is 5; in 15332 the port %2 appears twice among six placeholders, again with args 5. To check a
  // row by hand, take the highest placeholder number in its text rather than the number of percent
  // signs. The value may be 0, as in 22478, whose text is a fixed heading that ends in a colon,
  // and it reaches 6 in 129051. The design object of an instance message is not included.
  int args;
  // Either k_level_unstated, -1 for a message documented without a level, or the documented level,
  // 0 or 1 in these rows. The level is independent of the type letter, so neither can be worked
  // out from the other: 21084 is an error at level 0, 21164 an error at level 1, 15003 a warning
  // at level 1 and 21076 an info at level 0. Related messages can differ as well: 23759 is at
  // level 1, while 24507, the variant that names the speed grade, has -1.
  int level;
  // The text before arguments are filled in. %N!s! stands for argument N as a string and %N!d! as
  // a decimal integer. N is the argument's place in the call, not in the sentence: 15884 prints
  // %2, the port, before %1, the atom. A percent sign with no digit after it is ordinary text, so
  // "%1!s!%" in 15530 prints a value followed by a percent sign. Double, leading and trailing
  // spaces belong to the text, as does the name after the slash at the end of 22848. Long texts
  // are adjacent literals that the compiler joins, so the space at a break must stay inside the
  // quotes.
  const char* text;
};

// Being inline, the table is one object shared by the sources that include this header. Its size
// comes from the initialiser and there is no closing marker row, so walk it with a range-based for
// or std::size. Rows stand in groups, roughly by subject, not in order of id or name. Read one
// like this: 15003 is 'W', false, 3, 1, so it is a warning without a design object, with three
// arguments, at level 1; its text begins with a space and prints %2, the parameter, before %1, the
// RAM atom. A new row needs all seven values in that order.
inline constexpr STATED_ROW k_stated_rows[] = {
    {"ECUT_LEGALITY_RULE_CUT_ATOMS_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE", 129032, 'E', false, 1,
     k_level_unstated, "Expecting atoms to be driven by a common source atom of type %1!s!:"},
    {"ECUT_LEGALITY_RULE_CUT_ATOMS_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE_NO_TYPE", 129031, 'E', false, 0,
     k_level_unstated, "Expecting atoms to be driven by a common source atom:"},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_BOOL_PARAM_VALUE_NOT_SUPPORTED_ERROR", 129049, 'E', false, 5,
     k_level_unstated,
     "Atom \"%1!s!\" of type \"%2!s!\" has Boolean parameter \"%3!s!\" set to \"%4!s!\".  This parameter "
     "value is not supported for  %5!s! devices in the current version of the Korvan software"},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_ENUM_DATA_PARAM_RULE_E", 22848, 'E', false, 4, k_level_unstated,
     "Illegal value \"%1!s!\" set for parameter \"%2!s!\" on ATOM \"%3!s!\". The valid value for this "
     "parameter is \"%4!s!\" /ECUT_LEGALITY_RULE_CUT_ATOM_ENUM_DATA_PARAM_RULE_E"},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_NOT_SUPPORTED_ERROR", 129047, 'E', false, 3, k_level_unstated,
     "Atom \"%1!s!\" of type \"%2!s!\" is not supported for %3!s! in the current version of the Korvan "
     "software"},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_NO_FANOUT_ERROR", 129045, 'E', false, 2, k_level_unstated,
     "The %1!s! node \"%2!s!\" has no connected output ports, but it must have at least one."},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_PORTS_MUST_BE_CONNECTED_TO_COMMON_ATOM", 22478, 'E', false, 0,
     k_level_unstated, "Expecting atom ports to be connected to a common atom:"},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_PORT_NOT_SUPPORTED_ERROR", 129048, 'E', false, 5, k_level_unstated,
     "Atom \"%1!s!\" of type \"%2!s!\" has \"%3!s!\" port \"%4!s!\" connected. Use of this atom port is not "
     "supported for %5!s! devices in the current version of the Korvan software"},
    {"ECUT_LEGALITY_RULE_CUT_ATOM_TIME_PARAM_OUT_OF_RANGE", 129051, 'E', false, 6, k_level_unstated,
     "Atom \"%1!s!\" of type \"%2!s!\" has time parameter \"%3!s!\" set to \"%4!s!\".  The valid range for "
     "this parameter is \"%5!s!\" to \"%6!s!\""},
    {"ECUT_LEGALITY_RULE_CUT_BAD_VALUE_POWER_UP_HIGH", 129040, 'E', false, 3, k_level_unstated,
     "The %1!s! parameter of atom \"%2!s!\", which is a %3!s! primitive, must be set to NONE or PRESET when "
     "POWER_UP parameter is set to HIGH"},
    {"ECUT_LEGALITY_RULE_CUT_BAD_VALUE_POWER_UP_LOW", 129039, 'E', false, 3, k_level_unstated,
     "The %1!s! parameter of atom \"%2!s!\", which is a %3!s! primitive, must be set to NONE or CLEAR when "
     "POWER_UP parameter is set to LOW"},
    {"ECUT_LEGALITY_RULE_CUT_COMPOSITE_IPORT_LEGALITY_RULE_VIOLATED", 129029, 'E', false, 3, k_level_unstated,
     "Input port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not connected to a valid source"},
    {"ECUT_LEGALITY_RULE_CUT_COMPOSITE_OPORT_LEGALITY_RULE_VIOLATED", 129036, 'E', false, 3, k_level_unstated,
     "Output port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not connected to a valid "
     "destination"},
    {"ECUT_LEGALITY_RULE_CUT_COMPOSITE_OPORT_LEGALITY_RULE_VIOLATED_2", 129037, 'E', false, 3,
     k_level_unstated,
     "Output port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is driving one or more illegal "
     "destinations"},
    {"ECUT_LEGALITY_RULE_CUT_INVERSION_LEGALITY_RULE_VIOLATED", 129013, 'E', false, 4, k_level_unstated,
     "Input port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not legal because %4!s!"},
    {"ECUT_LEGALITY_RULE_CUT_IPORTS_MUST_BE_DRIVEN_BY_THE_SAME_SOURCE", 129034, 'E', false, 4,
     k_level_unstated,
     "Input port %1!s! and input port %2!s! of atom \"%3!s!\", which is a %4!s! primitive, must be driven by "
     "the same source atom."},
    {"ECUT_LEGALITY_RULE_CUT_IPORT_COMMON_HIERARCHY_RULE_VIOLATED", 129041, 'E', false, 3, k_level_unstated,
     "Input port %1!s! of atom %2!s! must be sourced by an atom which is placed in a common %3!s! location"},
    {"ECUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_E", 129001, 'E', false, 3, k_level_unstated,
     "Input port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not legally connected and/or "
     "configured"},
    {"ECUT_LEGALITY_RULE_CUT_OPORT_COMMON_HIERARCHY_RULE_VIOLATED", 129042, 'E', false, 3, k_level_unstated,
     "Output port %1!s! of atom %2!s! must drive destinations that are placed in a common %3!s! location"},
    {"ECUT_LEGALITY_RULE_CUT_OPORT_IS_DRIVING_ERROR", 129026, 'E', false, 5, k_level_unstated,
     "Output port %1!s! of atom \"%2!s!\" is driving the %3!s! input port of atom \"%4!s!\", which is a "
     "%5!s! primitive. This connection is illegal"},
    {"ECUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_E", 129015, 'E', false, 3, k_level_unstated,
     "Output port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not legally connected and/or "
     "configured"},
    {"ICUT_LEGALITY_RULE_CUT_ATOM_FANOUT_RESTRICTION", 129050, 'I', false, 2, k_level_unstated,
     "\"%1!s!\" port has a maximum fan-out node restriction of %2!d! destinations, which may have exceeded "
     "the value specified as the maximum number of fan-out allowed from the node"},
    {"ICUT_LEGALITY_RULE_CUT_ATOM_IN_EXPECTED_HIERARCHY", 129043, 'I', false, 5, k_level_unstated,
     "Atom %1!s!, which is a %2!s! primitive, is placed at location %3!s!.  Location %3!s! is part of a "
     "%4!s! placement hierarchy at location %5!s!."},
    {"ICUT_LEGALITY_RULE_CUT_ATOM_IN_UNEXPECTED_HIERARCHY", 129044, 'I', false, 4, k_level_unstated,
     "Atom %1!s!, which is a %2!s! primitive, is placed at location %3!s!.  Location %3!s! is not part of a "
     "%4!s! placement hierarchy."},
    {"ICUT_LEGALITY_RULE_CUT_ATOM_IPORT_DRIVEN_BY_SOURCE", 129033, 'I', false, 6, k_level_unstated,
     "Input port %1!s! of %2!s! atom \"%3!s!\"  is driven by the output port %4!s! of %5!s! atom \"%6!s!\""},
    {"ICUT_LEGALITY_RULE_CUT_COMPOSITE_IPORT_LEGALITY_RULE_VALID_SOURCE", 129030, 'I', false, 4,
     k_level_unstated,
     "Output port %1!s! of a %2!s! primitive is a valid source for input port %3!s! on atom \"%4!s!\""},
    {"ICUT_LEGALITY_RULE_CUT_COMPOSITE_OPORT_LEGALITY_RULE_VALID_DESTINATION", 129038, 'I', false, 4,
     k_level_unstated,
     "Input port %1!s! of a %2!s! primitive is a valid destination for output port %3!s! on atom \"%4!s!\""},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_DIFFERENT_SOURCE_ATOMS", 129012, 'I', false, 4,
     k_level_unstated,
     "Input port %1!s! is connected to atom \"%2!s!\" and input port %3!s! is connected to atom \"%4!s!\", "
     "but the Compiler expects these input ports to be connected by the same source atom"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_INCORRECT_ATOM_TYPE", 129010, 'I', false, 4, k_level_unstated,
     "Input port %1!s! is connected to atom \"%2!s!\", which is a %3!s! primitive, but the Compiler expects "
     "this input port to be connected to a %4!s! primitive"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_CONNECTED_TO_INCORRECT_OPORT_TYPE", 129011, 'I', false, 4,
     k_level_unstated,
     "Input port %1!s! is connected to output port %2!s! on atom \"%3!s!\", but the Compiler expects this "
     "input port to be connected to output port %4!s!"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_DRIVEN_BY_SOURCE", 129035, 'I', false, 3, k_level_unstated,
     "Input port %1!s! is driven by output port %2!s! of atom %3!s!"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_IS_DRIVEN_BY", 129004, 'I', false, 5, k_level_unstated,
     "Input port %1!s! of the atom \"%2!s!\" is driven by the output port %3!s! of the atom \"%4!s!\", which "
     "is a %5!s! primitive"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_IS_NOT_CONNECTED", 129005, 'I', false, 2, k_level_unstated,
     "Input port %1!s! of the atom \"%2!s!\" is not connected"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_CONNECTED", 129002, 'I', false, 1, k_level_unstated,
     "Input port %1!s! is not connected, but the Compiler expects this input port to be connected"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_MUST_BE_DISCONNECTED", 129006, 'I', false, 2, k_level_unstated,
     "Input port %1!s! is connected to atom \"%2!s!\", but the Compiler expects this input port to be "
     "disconnected"},
    {"ICUT_LEGALITY_RULE_CUT_IPORT_MUST_NOT_BE_CONSTANT", 129003, 'I', false, 1, k_level_unstated,
     "Input port %1!s! is driven by a constant signal, but the Compiler expects this input port to be "
     "connected to a real signal"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_DIFFERENT_DEST_ATOMS", 129022, 'I', false, 4,
     k_level_unstated,
     "Output port %1!s! is connected to atom \"%2!s!\" and output port %3!s! is connected to atom \"%4!s!\", "
     "but the Compiler expects these output ports to be connected to the same destination atom"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_ATOM_TYPE", 129020, 'I', false, 4, k_level_unstated,
     "Output port %1!s! is connected to atom \"%2!s!\", which is a %3!s! primitive, but the Compiler expects "
     "this output port to be connected to a %4!s! primitive"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_ATOM_TYPE_GENERIC", 129023, 'I', false, 2,
     k_level_unstated, "The Compiler expects output port %1!s! to be connected to a %2!s! primitive"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_IPORT_TYPE", 129021, 'I', false, 4,
     k_level_unstated,
     "Output port %1!s! is connected to input port %2!s! on atom \"%3!s!\", but the Compiler expects this "
     "output port to be connected to input port %4!s!"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_CONNECTED_TO_INCORRECT_IPORT_TYPE_GENERIC", 129024, 'I', false, 3,
     k_level_unstated,
     "The Compiler expects output port %1!s! to be connected to input port %2!s! on a %3!s! primitive"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_HAS_TOO_MANY_FANOUTS", 129019, 'I', false, 3, k_level_unstated,
     "Output port %1!s! is connected to %2!d! destinations, but the Compiler expects this output port to "
     "have no more than %3!d! destinations"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_IS_DRIVING", 129025, 'I', false, 5, k_level_unstated,
     "Output port %1!s! of atom \"%2!s!\" is driving the %3!s! input port of atom \"%4!s!\", which is a "
     "%5!s! primitive"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_MUST_BE_DISCONNECTED", 129017, 'I', false, 1, k_level_unstated,
     "Output port %1!s! is connected, but the Compiler expects this output port to be disconnected"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_MUST_DRIVE_EXACTLY_ONE_FANOUT", 129018, 'I', false, 1, k_level_unstated,
     "Output port %1!s! is connected to multiple destinations, but the Compiler expects this output port to "
     "have exactly one destination"},
    {"ICUT_LEGALITY_RULE_CUT_OPORT_MUST_HAVE_FANOUT", 129016, 'I', false, 1, k_level_unstated,
     "Output port %1!s! is disconnected, but the Compiler expects this output port to be connected"},
    {"WCUT_LEGALITY_RULE_CUT_ATOM_NO_FANOUT_WARN", 129046, 'W', false, 2, k_level_unstated,
     "The %1!s! node \"%2!s!\" has no connected output ports."},
    {"WCUT_LEGALITY_RULE_CUT_IPORT_LEGALITY_RULE_VIOLATED_W", 129000, 'W', false, 3, k_level_unstated,
     "Input port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not legally connected and/or "
     "configured"},
    {"WCUT_LEGALITY_RULE_CUT_OPORT_LEGALITY_RULE_VIOLATED_W", 129014, 'W', false, 3, k_level_unstated,
     "Output port %1!s! on atom \"%2!s!\", which is a %3!s! primitive, is not legally connected and/or "
     "configured"},
    {"ECUT_BYPASS_REGISTER_WITH_ACLR", 21787, 'E', false, 1, -1,
     "FF atom \"%1!s!\" has aclr source and bypass flag to true."},
    {"ECUT_CUT_ATOM_BURIED_PORT_CANT_HAVE_FANOUTS", 15884, 'E', false, 2, -1,
     "Output port \"%2!s!\" of WYSIWYG \"%1!s!\" has real fan-out. It is a buried port used for name "
     "preservation of buried registers and should not have real fan-out."},
    {"ECUT_CUT_ATOM_BUS_WIDTH_TOO_MANY_CONNECTIONS", 15332, 'E', false, 5, -1,
     "Port %2!s! of %3!s! \"%1!s!\" has %4!d! connections, but the maximum bus width of port %2!s! is %5!d!. "
     "Disconnect the extra connections from the specified port."},
    {"ECUT_CUT_ATOM_CLR_TIE_OFF", 20713, 'E', false, 1, -1,
     "Atom \"%1!s!\" has clear port tied off when clear signal is enabled"},
    {"ECUT_CUT_ATOM_CORIEL_COMB_SUMOUT_COMBOUT_CONNECTED", 15825, 'E', false, 1, -1,
     "Atom \"%1!s!\" cannot use its sumout port and its combout port at the same time"},
    {"ECUT_CUT_ATOM_CORIEL_FF_ACLR_POWER_UP_HIGH", 15863, 'E', false, 2, -1,
     "I/O flipflop primitive \"%1!s!\" must have power_up set to low if %2!s! port is used"},
    {"ECUT_CUT_ATOM_CORIEL_FF_ALOAD_ACLR_CONNECTED", 15858, 'E', false, 3, -1,
     "I/O flipflop primitive \"%1!s!\" cannot use %2!s! port and %3!s! port at the same time"},
    {"ECUT_CUT_ATOM_CORIEL_FF_ALOAD_POWER_UP_LOW", 15862, 'E', false, 2, -1,
     "I/O flipflop primitive \"%1!s!\" must have power_up set to high if %2!s! port is used"},
    {"ECUT_CUT_ATOM_CORIEL_FF_SLOAD_SCLR_CONNECTED", 15859, 'E', false, 3, -1,
     "I/O flipflop primitive \"%1!s!\" cannot use %2!s! port and %3!s! port at the same time"},
    {"ECUT_CUT_ATOM_CORIEL_IO_INFF_BAD_SRC_CONNECTION", 15864, 'E', false, 2, -1,
     "Input port %2!s! of I/O input FF primitive \"%1!s!\" must be driven by an I/O IBUF primitive or a "
     "delay chain primitive"},
    {"ECUT_CUT_ATOM_CORIEL_IO_OCTFF_BAD_DST_CONNECTION", 15891, 'E', false, 2, -1,
     "Output port %2!s! of I/O termination FF primitive \"%1!s!\" must drive the "
     "\"dynamicterminationcontrol\" port of an I/O OBUF primitive or the \"datain\" port of a delay chain "
     "primitive"},
    {"ECUT_CUT_ATOM_CORIEL_IO_OEFF_BAD_DST_CONNECTION", 15866, 'E', false, 2, -1,
     "Output port %2!s! of I/O output-enable FF primitive \"%1!s!\" must drive an I/O OBUF primitive, a "
     "delay chain primitive, or a pseudo-differential output primitive."},
    {"ECUT_CUT_ATOM_CORIEL_IO_OUTFF_BAD_DST_CONNECTION", 15865, 'E', false, 2, -1,
     "Output port %2!s! of I/O output FF primitive \"%1!s!\" must drive an I/O OBUF primitive, a delay chain "
     "primitive, or a pseudo-differential output primitive."},
    {"ECUT_CUT_ATOM_CORIEL_LUTREG_ADATASDATA", 15828, 'E', false, 2, -1,
     "Atom \"%1!s!\" cannot use its \"%2!s!\" port"},
    {"ECUT_CUT_ATOM_CORIEL_LUTREG_ALOAD", 15826, 'E', false, 2, -1,
     "Atom \"%1!s!\" cannot use its \"%2!s!\" port"},
    {"ECUT_CUT_ATOM_CORIEL_LUTREG_SLOAD", 15827, 'E', false, 2, -1,
     "Atom \"%1!s!\" cannot use its \"%2!s!\" port"},
    {"ECUT_CUT_ATOM_EXTRA_CLK", 15107, 'E', false, 1, -1, "Atom \"%1!s!\" has an extra clock connected"},
    {"ECUT_CUT_ATOM_EXTRA_CLR", 15108, 'E', false, 1, -1, "Atom \"%1!s!\" has an extra clear port connected"},
    {"ECUT_CUT_ATOM_EXTRA_ENA", 15020, 'E', false, 1, -1,
     "Atom \"%1!s!\" has an extra clock enable connected"},
    {"ECUT_CUT_ATOM_NOCLK_ACLR", 15105, 'E', false, 1, -1,
     "Atom \"%1!s!\" has a clear port connection without a clock signal"},
    {"ECUT_CUT_ATOM_NOCLK_CE", 15106, 'E', false, 1, -1,
     "Atom \"%1!s!\" has a clock enable without a clock signal"},
    {"ECUT_CUT_ATOM_NO_ENA2", 21208, 'E', false, 1, -1,
     "Input register clock enable port (ena2) is not supported for MLAB cell \"%1!s!\" on the selected "
     "device family."},
    {"ECUT_CUT_ATOM_PORT_CANNOT_BE_CONNECTED", 15327, 'E', false, 3, -1,
     "ATOM \"%1!s!\" has port %2!s! that cannot be connected %3!s!"},
    {"ECUT_CUT_ATOM_PORT_MUST_BE_CONNECTED", 15329, 'E', false, 4, -1,
     "%1!s! atom \"%2!s!\" has port %3!s! that must be connected %4!s!"},
    {"ECUT_CUT_ATOM_QUOR_CANT_INVERT", 15636, 'E', false, 2, -1,
     "Input port %2!s! of atom \"%1!s!\" cannot be inverted"},
    {"ECUT_CUT_ATOM_QUOR_COMB_ARITH_DATAE", 15635, 'E', false, 1, -1,
     "Atom \"%1!s!\" cannot use datae port when in arithmetic mode"},
    {"ECUT_CUT_ATOM_QUOR_COMB_BAD_COUT", 15630, 'E', false, 1, -1,
     "Atom \"%1!s!\" has a cout port that feeds another atom's input port that is not a cin port"},
    {"ECUT_CUT_ATOM_QUOR_COMB_BAD_SHAREOUT", 15631, 'E', false, 1, -1,
     "Atom \"%1!s!\" has a shareout port that feeds another atom's input port that is not a sharein port"},
    {"ECUT_CUT_ATOM_QUOR_COMB_CIN_SRC", 15623, 'E', false, 1, -1,
     "Atom \"%1!s!\" uses improperly connected cin port"},
    {"ECUT_CUT_ATOM_QUOR_COMB_MISSING_LUT_INPUTS", 15629, 'E', false, 1, -1,
     "Atom \"%1!s!\" is dependent on unconnected input ports"},
    {"ECUT_CUT_ATOM_QUOR_COMB_MULT_COUT", 15632, 'E', false, 1, -1,
     "Atom \"%1!s!\" has a cout port that feeds more than one input port, but atom must feed only one input "
     "port"},
    {"ECUT_CUT_ATOM_QUOR_COMB_MULT_SHAREOUT", 15633, 'E', false, 1, -1,
     "Atom \"%1!s!\" has a shareout port that feeds more than one input port, but atom must feed only one "
     "input port"},
    {"ECUT_CUT_ATOM_QUOR_COMB_NOSHARED_SHAREIN", 15627, 'E', false, 1, -1,
     "Atom \"%1!s!\" cannot use sharein port when not in shared arithmetic mode"},
    {"ECUT_CUT_ATOM_QUOR_COMB_SHARED_NOSHAREIN", 15628, 'E', false, 1, -1,
     "Atom \"%1!s!\" must use sharein port when in shared arithmetic mode"},
    {"ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_CIN_SRC", 15626, 'E', false, 1, -1,
     "Cin and sharein ports of atom \"%1!s!\" have different sources"},
    {"ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_NO_CIN", 15625, 'E', false, 1, -1,
     "cin port of atom \"%1!s!\" must be connected when sharein port is used"},
    {"ECUT_CUT_ATOM_QUOR_COMB_SHAREIN_SRC", 15624, 'E', false, 1, -1,
     "Atom \"%1!s!\" uses improperly connected sharein port"},
    {"ECUT_CUT_ATOM_QUOR_COMB_SHAREOUT_COUT_DEST", 15634, 'E', false, 1, -1,
     "cout and shareout ports of atom \"%1!s!\" must feed the same atom"},
    {"ECUT_CUT_ATOM_QUOR_COMB_VCC_INV", 15622, 'E', false, 2, -1,
     "Atom \"%1!s!\" cannot have its %2!s! port set to VCC or inverted"},
    {"ECUT_CUT_ATOM_QUOR_DATAG_NO_EXT_LUT", 15638, 'E', false, 1, -1,
     "Atom \"%1!s!\" cannot use datag port when in a non-extended LUT mode"},
    {"ECUT_CUT_ATOM_QUOR_EXT_LUT_ALL_INPUTS", 15637, 'E', false, 1, -1,
     "Atom \"%1!s!\" must use all LUT input ports when in extended LUT mode"},
    {"ECUT_CUT_ATOM_QUOR_FF_ADATASDATA_NO_LOAD", 15621, 'E', false, 2, -1,
     "Atom \"%1!s!\" must use aload port or sload port if %2!s! port is used"},
    {"ECUT_CUT_ATOM_QUOR_FF_NOCLK_GND", 15615, 'E', false, 2, -1,
     "Atom \"%1!s!\" must use clk port when the %2!s! port is used and when the %2!s! port is not logical "
     "GND"},
    {"ECUT_CUT_ATOM_QUOR_FF_NOCLK_VCC", 15616, 'E', false, 2, -1,
     "Atom \"%1!s!\" must use clk port when the %2!s! port is used and when the %2!s! port is not logical "
     "VCC"},
    {"ECUT_CUT_ATOM_QUOR_FF_SLOAD_NO_SYNCHDAT", 15619, 'E', false, 2, -1,
     "Atom \"%1!s!\" must use %2!s! port if sload port is used"},
    {"ECUT_CUT_DW_SICICON_REV_DEVICE_CHECK_FAILED", 16168, 'E', false, 1, -1,
     "Project target device \"%1!s!\" does not match device specified in the generated IP core. Regenerate "
     "the IP core so the target device for the IP core and the project is the same."},
    {"ECUT_CUT_LUTRAM_ILLEGAL_READ_DURING_WRITE", 21051, 'E', false, 2, -1,
     "MLAB cell \"%2!s!\" has a mixed port read during write setting that is inconsistent with the "
     "connectivity on its %1!s! port"},
    {"ECUT_CUT_NO_CLK1", 15110, 'E', false, 1, -1,
     "clk1 port on the WYSIWYG primitive \"%1!s!\" must be connected"},
    {"ECUT_CUT_NO_CLR", 15021, 'E', false, 1, -1, "clr port on atom \"%1!s!\" must be connected"},
    {"ECUT_CUT_PORT_NOT_CONNECTED", 15019, 'E', false, 2, -1,
     "Port \"%1!s!\" on atom \"%2!s!\" must be connected"},
    {"ECUT_CUT_PRBLOCK_INVALID_DATA_PORT_WIDTH", 16171, 'E', false, 2, -1,
     "Connected PR block data port width is invalid. %1!s! only supports data port width %2!s!."},
    {"ECUT_CUT_RAM_BAD_CONNECTION_ECC_ENCODER_BYPASS", 16570, 'E', false, 3, -1,
     "When using ECC Encoder bypass feature, WYSIWYG RAM primitive \"%1!s!\" \"%2!s!\" & \"%3!s!\" need to "
     "be connected "},
    {"ECUT_CUT_RAM_CLK1_NOT_SUPPORT_OPERATION_MODE", 16343, 'E', false, 3, -1,
     "In WYSIWYG primitive, \"%1!s!\" port \"%2!s!\" does not support in operation mode \"%3!s!\"  "},
    {"ECUT_CUT_RAM_ECC_CANT_WORK_WITH_BYTE_MASK", 15925, 'E', false, 1, -1,
     "RAM Primitive \"%1!s!\" uses ECC feature and it can't use the byte-mask feature at the same time"},
    {"ECUT_CUT_RAM_ECC_MUST_BE_IN_SDP_512_BY_32_MODE", 15927, 'E', false, 1, -1,
     "RAM primitive \"%1!s!\" uses the ECC feature, but it can't be configured in the 512x32 simple "
     "dual-port RAM mode"},
    {"ECUT_CUT_RAM_ECC_PIPELINE_REGISTER_CANT_BE_USED_WITHOUT_DATA_OUT_CLOCK", 21213, 'E', false, 1, -1,
     "RAM Primitive \"%1!s!\" cannot use the pipeline registers when output is unregistered."},
    {"ECUT_CUT_RAM_ENA0_INOUT_CLK", 18863, 'E', false, 1, -1,
     "When signal ENA0 connected in WYSIWYG RAM primitive \"%1!s!\" clk0_input_clock_enable and "
     "clk0_output_clock_enable cannot set to none."},
    {"ECUT_CUT_RAM_ENA_NO_CLK", 16586, 'E', false, 3, -1,
     "When signal ENA0 or ENA1 is connected in WYSIWYG RAM primitive \"%1!s!\" \"%2!s!\", port \"%3!s!\" "
     "also must be connected. Connect the specified clock port."},
    {"ECUT_CUT_RAM_FORWADING_LOGIC_NO_WIDE_MODE", 16608, 'E', false, 2, -1,
     "When using Forwarding Logic in WYSIWYG RAM primitive \"%1!s!\" wide mode is not allow in \"%2!s!\" "},
    {"ECUT_CUT_RAM_FORWARDING_NO_MIX_WIDTH", 16610, 'E', false, 2, -1,
     "WYSIWYG RAM primitive \"%1!s!\" mix port width is not allow in \"%2!s!\" when forwarding logic is "
     "enabled "},
    {"ECUT_CUT_RAM_FORWARD_LOGIC_CANT_WORK_WITH_BYTE_MASK", 16565, 'E', false, 1, -1,
     "When using Forwarding Logic in WYSIWYG RAM Primitive \"%1!s!\" byte-mask features cannot be "
     "connected."},
    {"ECUT_CUT_RAM_ILLEGAL_ATOM_CONNECTION", 23078, 'E', false, 4, -1,
     "When the \"%2!s!\" parameter is enabled for the \"%1!s!\" RAM Primitive , \"%3!s!\" and \"%4!s!\" "
     "nodes must be connected."},
    {"ECUT_CUT_RAM_ILLEGAL_PARAM_FORWADING_LOGIC", 16568, 'E', false, 2, -1,
     "When using Forwarding Logic feature in WYSIWYG RAM primitive \"%1!s!\", only \"%2!s!\" operation mode "
     "is allowed"},
    {"ECUT_CUT_RAM_ILLEGAL_PORTS_CONNECT", 16563, 'E', false, 3, -1,
     "In WYSIWYG primitive \"%1!s!\" port \"%2!s!\" and port \"%3!s!\" cannot connect at the same time "},
    {"ECUT_CUT_RAM_INVALID_BYTE_ENABLE", 16564, 'E', false, 3, -1,
     "WYSIWYG RAM Primitive \"%1!s!\" maximum for \"%2!s!\" in \"%3!s!\" is two. "},
    {"ECUT_CUT_RAM_INVALID_DATA_RATIO", 16584, 'E', false, 2, -1,
     "In \"%2!s!\", the width ratio must be less than four for WYSIWYG RAM primitive \"%1!s!\". Change the "
     "width ratio of the specified primitive to four or less or change the operating mode."},
    {"ECUT_CUT_RAM_INVALID_ECCENCPARITY_PORTS", 16577, 'E', false, 2, -1,
     "When using ECC Encoder bypass feature, WYSIWYG RAM primitive \"%1!s!\" \"%2!s!\" must set as eight"},
    {"ECUT_CUT_RAM_INVALID_MIXED_WIDTH_COMBINATION", 24042, 'E', false, 4, -1,
     "In \"%2!s!\", the port a data width value %3!d! is incompatible with port b data width value %4!d! for "
     "WYSIWYG RAM primitive \"%1!s!\". Change the data width for port a and port b to a supported "
     "combination or change the operating mode."},
    {"ECUT_CUT_RAM_INVALID_MIXED_WIDTH_RATIO", 24041, 'E', false, 3, -1,
     "In \"%2!s!\", the width ratio must be less than %3!d! for WYSIWYG RAM primitive \"%1!s!\". Change the "
     "width ratio of the specified primitive to %3!d! or less or change the operating mode."},
    {"ECUT_CUT_RAM_INVALID_PARAM_VALUE", 22439, 'E', false, 5, -1,
     "In RAM Primitive \"%1!s!\", when parameter %2!s! is set to %3!s!, parameter %4!s! must be set to "
     "%5!s!."},
    {"ECUT_CUT_RAM_NO_ENABLE_ECC_PARAM", 16581, 'E', false, 2, -1,
     "In WYSIWYG RAM primitive \"%1!s!\" \"%2!s!\" parameter need to specified"},
    {"ECUT_CUT_RAM_NO_MIX_WIDTH", 16566, 'E', false, 2, -1,
     "When in its current operating mode, WYSIWYG RAM primitive \"%1!s!\" mix port width is not allow on "
     "\"%2!s!\" "},
    {"ECUT_CUT_RAM_PORT_A_INPUTS_CANT_USE_CLK1", 15468, 'E', false, 1, -1,
     "WYSIWYG primitive \"%1!s!\" has port A input registers using clk1, which is not allowed. Port A input "
     "registers can use only clock from clk0."},
    {"ECUT_CUT_RAM_PORT_MISMATCH", 15464, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" has mismatched parameters for port %2!s!"},
    {"ECUT_CUT_RAM_PORT_NOT_CONNECTED", 22438, 'E', false, 4, -1,
     "In WYSIWYG primitive \"%1!s!\", when parameter %2!s! is set to %3!s!, port %4!s! must be connected."},
    {"ECUT_CUT_RAM_QUAD_PORT_INVALID_WIDTH", 16582, 'E', false, 2, -1,
     "In quad-port mode, the width of WYSIWYG RAM primitive \"%1!s!\" \"%2!s!\" must be less than ten. "
     "Change the width of the specified primitive to ten or less or change the operating mode."},
    {"ECUT_CUT_RAM_TDP_INVALID_NUM_PORTS", 16609, 'E', false, 1, -1,
     "In true dual-port mode, WYSIWYG RAM primitive \"%1!s!\" width of Port A and Port B cannot be more than "
     "twenty. Change the number of ports of the specified primitive to twenty or less or change the "
     "operating mode."},
    {"ECUT_CUT_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE", 22730, 'E', false, 3, -1,
     "RAM Primitive \"%1!s!\" parameter %2!s! value %3!s! is no longer supported for the target device."},
    {"ECUT_CUT_RAM_USE_SAME_CLOCK_FOR_ALL_INPUT_REGS", 15006, 'E', false, 2, -1,
     "RAM atom \"%1!s!\" uses different clocks for input registers on \"%2!s!\""},
    {"ECUT_CUT_UIB_NOT_SUPPORTED", 12382, 'E', false, 2, -1,
     "Instantiation of \"%1!s!\" is invalid. UIB block is not supported in %2!s! device family."},
    {"ECUT_CUT_VL_RAM_UNSUPPORTED_RBW_MODE", 15007, 'E', false, 4, -1,
     "RAM atom \"%4!s!\" in operation mode \"%3!s!\" uses unsupported parameter value combination for "
     "\"%1!s!\" and \"%2!s!\""},
    {"ECUT_CUT_VRN_RAM_NO_CLK0", 15465, 'E', false, 1, -1,
     "WYSIWYG primitive \"%1!s!\" has clk0 port that must be connected"},
    {"ECUT_CUT_VRN_RAM_USE_UNCONNECTED_PORT", 15466, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" has port %2!s! that is unconnected"},
    {"ECUT_HSSI_DEVICE_IP_INCOMPATIBLE", 19448, 'E', false, 2, -1,
     "The atom < %1!s! > is not compatible with current device < %2!s! >. Please either change the IP or "
     "select a compatible device."},
    {"ECUT_LM_QFBK_PORT_ON_BUT_NOT_CONNECTED", 20373, 'E', false, 3, -1,
     "In Logic module atom \"%1!s!\", the \"%2!s!\" parameter is enabled, but the \"%3!s!\" port is not "
     "connected. Either disable the parameter or connect the port."},
    {"ECUT_LM_USED_QFBK_PORT_NOT_CONNECTED_TO_FF", 20056, 'E', false, 3, -1,
     "Logic module atom \"%1!s!\" has its \"%2!s!\" port connected to a non-register source: \"%3!s!\"."},
    {"ECUT_LUTRAM_CLK_ENA1_ZELO_REG_DIFF_READ_AND_WRITE_CLOCK_SOURCE", 18793, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" and WYSIWYG primitive \"%2!s!\" are connected to different read and write "
     "clock sources. Port Clock Enable 1 input when connected to a Kivara register must be connected with "
     "same clock source."},
    {"ECUT_LUTRAM_DRIVEN_BY_MULTIPLE_ZELO_REG_DESTINATIONS", 18861, 'E', false, 3, -1,
     "\"%1!s!\" Kivara register is driving multiple destinations on \"%2!s!\" LUTRAM cell's \"%3!s!\" port. "
     "Each Kivara register shall only connect to a LUTRAM cell's \"%3!s!\" port."},
    {"ECUT_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED", 20214, 'E', false, 2, -1,
     "The address width %1!d! bit is not supported in LUTRAM blocks \"%2!s!\" when ASIC_PROTOTYPING .ksf "
     "assignment is set to ON."},
    {"ECUT_LUTRAM_READ_ADDRESS_ZELO_REG_DIFF_READ_CLOCK_SOURCE", 19207, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" and WYSIWYG primitive \"%2!s!\" are connected to different read clock "
     "sources. Registered Port B Read Address input when placed as Kivara register must be connected with "
     "same clock source with output registered LUTROM."},
    {"ECUT_LUTRAM_SCLEAR_ZELO_REG_DIFF_CLOCK_SOURCE", 18790, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" and WYSIWYG primitive \"%2!s!\" are connected to different write clock "
     "source. Port Clear is configured as sclear input must be connected to a Kivara register with same "
     "write clock source."},
    {"ECUT_LUTRAM_SCLEAR_ZELO_REG_DIFF_READ_AND_WRITE_CLOCK_SOURCE", 18792, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" and WYSIWYG primitive \"%2!s!\" are connected to different read and write "
     "clock sources. Port Clear is configured as sclear input when connected to a Kivara register must be "
     "connected with same clock source."},
    {"ECUT_LUTRAM_ZELO_REG_SHALL_BE_SIMPLE_FF", 18806, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" connected to WYSIWYG primitive \"%2!s!\" must be a simple Kivara-friendly "
     "register with only D, CLK, and Q port connected."},
    {"ECUT_MLAB_NON_ROM_MISSING_PORTS", 15010, 'E', false, 2, -1,
     "MLAB \"%1!s!\" is implementing memory in a non-ROM mode, but the port \"%2!s!\" is not connected"},
    {"ECUT_MLAB_ROM_WITH_WRITE_PORTS", 15009, 'E', false, 1, -1,
     "MLAB \"%1!s!\" has ROM connection configuration but with write related ports connected"},
    {"ECUT_MLAB_WRITE_DATA_REG_DIFF_CLOCK_SOURCE", 18096, 'E', false, 2, -1,
     "WYSIWYG primitive \"%1!s!\" and WYSIWYG primitive \"%2!s!\" are connected to different clock source. "
     "Port A data input must be connected to a register with same clock source."},
    {"ECUT_MLAB_WRITE_DATA_UNREGISTERED", 18095, 'E', false, 1, -1,
     "WYSIWYG primitive \"%1!s!\" has port A data input unregistered. Port A data input must be connected to "
     "a register with same clock source."},
    {"ECUT_RAM_BLOCK_ADDR_WIDTH", 15012, 'E', false, 2, -1,
     "%1!s! MLAB can have only a maximum of %2!d! address width"},
    {"ECUT_RAM_EMULATION_COHERENT_READ_NOT_SUPPORTED", 20249, 'E', false, 1, -1,
     "Coherent Read is not supported in RAM blocks \"%1!s!\" when ASIC_PROTOTYPING .ksf assignment is set to "
     "ON. "},
    {"ECUT_RAM_EMULATION_DATAOUT_NOT_REGISTERED", 20271, 'E', false, 3, -1,
     "%1!s! in %2!s! block \"%3!s!\" need to be set to \"none\" when ASIC_PROTOTYPING .ksf assignment is set "
     "to ON. "},
    {"ECUT_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED", 20213, 'E', false, 4, -1,
     "%1!s! %2!d!x%3!d! is not supported in RAM blocks \"%4!s!\" when ASIC_PROTOTYPING .ksf assignment is "
     "set to ON. "},
    {"ECUT_RAM_EMULATION_ECC_NOT_SUPPORTED", 20250, 'E', false, 1, -1,
     "ECC is not supported in RAM blocks \"%1!s!\" when ASIC_PROTOTYPING .ksf assignment is set to ON. "},
    {"ECUT_RAM_EMULATION_LOGICAL_WIDTH_NOT_SAME_WITH_DATA_WIDTH", 20218, 'E', false, 2, -1,
     "%1!s! must be as same %2!s! when ASIC_PROTOTYPING .ksf assignment is set to ON."},
    {"ECUT_VL_MLAB_ILLEGAL_WIDTH_WITH_FIX", 15008, 'E', false, 4, -1,
     "MLAB \"%1!s!\" on port \"%2!s!\" has illegal width \"%3!d!\". The correct width is \"%4!d!\""},
    {"ICUT_CUT_INFO_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE_SPEED_GRADE", 24545, 'I', false, 5, -1,
     "In the \"%1!s!\" RAM Primitive, the %2!s! parameter with the %3!s! value is no longer supported for "
     "the target device with the %4!s! speed grade. Hence, the parameter value has changed to %5!s!."},
    {"WCUT_CUT_ATOM_PORT_SHOULD_NOT_BE_CONNECTED", 15328, 'W', false, 3, -1,
     "Atom \"%1!s!\" has port %2!s! that should not be connected %3!s!"},
    {"WCUT_CUT_RAM_MIXED_PORT_RDW_OLD_ILLEGAL", 15003, 'W', false, 3, 1,
     " \"%2!s!\" parameter of RAM atom %1!s! cannot have value \"%3!s!\" when different read and write "
     "clocks are used."},
    {"WCUT_CUT_RAM_NO_ECC_PIPELINE_WITHOUT_ECC", 15924, 'W', true, 1, -1,
     "RAM Primitive \"%1!s!\" cannot use the pipeline registers without enabling the ECC feature"},
    {"WCUT_CUT_RAM_NO_ENABLE_ECC_STATUS", 18410, 'W', true, 2, -1,
     "WYSIWYG RAM primitive \"%1!s!\" \"%2!s!\" port is not connected"},
    {"WCUT_CUT_RAM_PORT_STUCK_AT_VCC_OR_GND", 15400, 'W', true, 3, -1,
     "WYSIWYG primitive \"%1!s!\" has a port %2!s! that is stuck at %3!s!"},
    {"WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE", 23759, 'W', false, 3, 1,
     "In RAM Primitive \"%1!s!\", parameter %2!s! value %3!s! is no longer supported for the target device."},
    {"WCUT_CUT_WARNING_RAM_UNSUPPORTED_PARAM_VALUE_FOR_SELECTED_DEVICE_SPEED_GRADE", 24507, 'W', false, 5, -1,
     "In the \"%1!s!\" RAM Primitive, the %2!s! parameter with the %3!s! value is no longer supported for "
     "the target device with the %4!s! speed grade. Hence, the parameter value has changed to %5!s!."},
    {"WCUT_VSBLOCK_DATAOUT_BUS_RESTRICTION", 18613, 'W', false, 2, 1,
     "VSBLOCK \"%1!s!\" output datatout[%2!d!] has fanout. Only data from dataout[11:6] should be used"},
    {"WCUT_WARNING_LUTRAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED", 20329, 'W', false, 2, -1,
     "This Error has been downgraded to Warning: Block \"%2!s!\" is configured to use address width %1!d! "
     "bit which does not support Readback/Writeback for ASIC Emulation flow."},
    {"WCUT_WARNING_RAM_CLOCK_SOURCE_IS_NOT_CLEAN", 23692, 'W', false, 2, -1,
     "In RAM Primitive \"%1!s!\", the source of %2!s! is not clean. Use the PLL-generated clocks to ensure a "
     "clean and glitch-free clock source."},
    {"WCUT_WARNING_RAM_EMULATION_COHERENT_READ_NOT_SUPPORTED", 20332, 'W', false, 1, -1,
     "This Error has been downgraded to Warning: Block \"%1!s!\" is configured to use mode Coherent Read "
     "which does not support Readback/Writeback for ASIC Emulation flow. "},
    {"WCUT_WARNING_RAM_EMULATION_DATAOUT_NOT_REGISTERED", 20336, 'W', false, 2, -1,
     "This Error has been downgraded to Warning: Block \"%2!s!\" is configured to use registered %1!s! which "
     "does not support Readback/Writeback for ASIC Emulation flow. "},
    {"WCUT_WARNING_RAM_EMULATION_DATA_WIDTH_MODE_NOT_SUPPORTED", 20330, 'W', false, 4, -1,
     "This Error has been downgraded to Warning: Block \"%4!s!\" is configured to use %1!s! %2!d!x%3!d! "
     "which does not support Readback/Writeback for ASIC Emulation flow. "},
    {"WCUT_WARNING_RAM_EMULATION_ECC_NOT_SUPPORTED", 20333, 'W', false, 1, -1,
     "This Error has been downgraded to Warning: Block \"%1!s!\" is configured to use mode ECC which does "
     "not support Readback/Writeback for ASIC Emulation flow. "},
    {"WCUT_WARNING_RAM_EMULATION_LOGICAL_WIDTH_NOT_SAME_WITH_DATA_WIDTH", 20331, 'W', false, 2, -1,
     "This Error has been downgraded to Warning: Block M20K is configured to use unequal %1!s! and %2!s! "
     "which does not support Readback/Writeback for ASIC Emulation flow. "},
    {"ECUT_CUT_ATOM_QUOR_BAD_INPUT_WIDTH", 15649, 'E', false, 3, -1,
     "Input port %1!s! of atom \"%2!s!\" has illegal width value -- width value cannot exceed %3!d! with "
     "atom's current configuration."},
    {"ECUT_CUT_ATOM_QUOR_BAD_OUTPUT_WIDTH", 15650, 'E', false, 3, -1,
     "Output port %2!s! of atom \"%1!s!\" has illegal width value -- width value cannot exceed %3!d! with "
     "atom's current configuration."},
    {"ECUT_CUT_FP_MAC_ACC_OUTPUT_CLOCK", 16362, 'E', false, 1, -1,
     "You set the operation mode set to \"sp_mult_acc\" for DSP block WYSIWYG primitive \"%1!s!\" which "
     "requires the output register to be registered. Select a clock source for the output register."},
    {"ECUT_CUT_FP_MAC_CLEAR_TYPE_IS_NONE", 16361, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has clear port \"clr[%2!d!]\" connected, but you did not specify "
     "the clear type -- parameter \"clear_type\" set to \"none\". Set the clear_type parameter to either "
     "'aclr' or 'sclr' depending on your design requirements."},
    {"ECUT_CUT_FP_MAC_CLK_MUST_BE_CONNECTED_NOT_CONSTANT", 19206, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has one or more registers using clock \"%2!d!\" but port "
     "CLK[%2!d!] is either not connected or driven by VCC or GND."},
    {"ECUT_CUT_FP_MAC_CLOCK_MUST_SAME", 16015, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" clock settings for \"%2!s!\" and \"%3!s!\" must use the same "
     "clock value"},
    {"ECUT_CUT_FP_MAC_CLOCK_NOT_NONE", 19300, 'E', false, 2, -1,
     "DSP WYSIWYG primitive \"%1!s!\" has clock setting \"%2!s!\" that is not set to \"none\"."},
    {"ECUT_CUT_FP_MAC_EXCEPTION_FLAG_NOT_SUPPORT", 16205, 'E', false, 2, -1,
     "DSP WYSIWYG primitive \"%1!s!\" does not support \"%2!s!\" exception flag output port for the target "
     "device"},
    {"ECUT_CUT_FP_MAC_FULL_PORTS_WIDTH", 15896, 'E', false, 4, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has incorrect port connection for %2!s!  -- port must be "
     "\"%3!d!\" width where \"%4!d!\" is detected"},
    {"ECUT_CUT_FP_MAC_INVALID_ACC", 16013, 'E', false, 1, -1,
     "The accumulate port should not be connected for DSP block WYSIWYG primitive \"%1!s!\" in the current "
     "operation mode"},
    {"ECUT_CUT_FP_MAC_INVALID_CHAININ", 15937, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has %2!s! port with invalid connection. The input to this port "
     "must come from another DSP block and fully connected."},
    {"ECUT_CUT_FP_MAC_INVALID_CHAINOUT", 16012, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has %2!s! port with invalid connection. The output from this "
     "port must reach another DSP block and fully connected. Circular connection is not allowed"},
    {"ECUT_CUT_FP_MAC_INVALID_PORT_IN_MODE", 16014, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has connected port %2!s! which is invalid for \"%3!s!\" "
     "operation mode"},
    {"ECUT_CUT_FP_MAC_PARAMETER_MUST_BE", 16016, 'E', false, 4, -1,
     "To have \"%2!s!\" operation mode for DSP block WYSIWYG primitive \"%1!s!\", please set parameter "
     "\"%3!s!\" to \"%4!s!\""},
    {"ECUT_CUT_FP_MAC_PARAMETER_MUST_NOT_BE", 16017, 'E', false, 4, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" does not support parameter \"%2!s!\" set to \"%3!s!\" for "
     "operation mode \"%4!s!\""},
    {"ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED", 21187, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" does not have its chainin port \"%2!s!\" connected, but the "
     "dedicated chainout port is used in this DSP mode"},
    {"ECUT_CUT_MAC_CHAININ_MUST_BE_CONNECTED_BY_CHAINOUT", 21188, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" does not have its chainin port \"%2!s!\" connected by the "
     "correct chainout port in this DSP mode. Leave the chainin port unconnected if the port is not being "
     "used."},
    {"ECUT_CUT_MAC_CHAINOUT_MUST_BE_CONNECTED_TO_CHAININ", 14658, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" does not have its chainout port \"%2!s!\" connected to the "
     "correct chainin port in this DSP mode"},
    {"ECUT_CUT_MAC_CHAIN_FEED_BY_TWO_ATOM", 21190, 'E', false, 4, -1,
     "Chain in port \"%1!s!\" for DSP block WYSIWYG primitive \"%2!s!\" is fed by \"%3!s!\" and \"%4!s!\" or "
     "more atoms"},
    {"ECUT_CUT_MAC_DATA_IN_FLOATING_BIT", 15336, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has input port %2!s![%3!d!] that cannot be floating"},
    {"ECUT_CUT_MAC_DIFF_CLK", 21185, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" port \"%2!s!\" and port \"%3!s!\" register should not be driven "
     "by different clock sources"},
    {"ECUT_CUT_MAC_ILLEGAL_CHAINOUT", 21183, 'E', false, 1, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" does not support the chainout feature in the current operation "
     "mode."},
    {"ECUT_CUT_MAC_ILLEGAL_CHAIN_FANOUT", 12566, 'E', false, 3, -1,
     "Chainout port \"%1!s!\" for DSP block WYSIWYG primitive \"%2!s!\" is connected to two or more chainin "
     "pins of DSP \"%3!s!\""},
    {"ECUT_CUT_MAC_ILLEGAL_CHAIN_FEED_ATOM", 21189, 'E', false, 3, -1,
     "Chain in port \"%1!s!\" for DSP block WYSIWYG primitive \"%2!s!\" is fed by \"%3!s!\" which is illegal "
     "for this mode"},
    {"ECUT_CUT_MAC_INPUT_LARGER_THAN_NATURAL_WIDTH", 21182, 'E', false, 4, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" input port %2!s! has %3!d! width, which is larger than specified "
     "%4!d! natural width."},
    {"ECUT_CUT_MAC_NEGATE_NOT_SUPPORT", 15113, 'E', false, 1, -1,
     "Ondira 10 DSP block WYSIWYG primitive \"%1!s!\" does not support \"NEGATE\" for the target device."},
    {"ECUT_CUT_MAC_PG_STAGE_1_PIPELINE_CLOCK_ILLEGAL", 16598, 'E', false, 1, -1,
     "All first-stage pipeline registers must share the same clock source for DSP block WYSIWYG primitive "
     "\"%1!s!\". Change your design so the first-stage pipeline registers feeding the DSP block WYSIWYG "
     "primitive share the same clock source."},
    {"ECUT_CUT_MAC_PG_STAGE_2_PIPELINE_CLOCK_ILLEGAL", 16599, 'E', false, 1, -1,
     "All second-stage pipeline registers must share the same clock source for DSP block WYSIWYG primitive "
     "\"%1!s!\". Change your design so the second-stage pipeline registers feeding the DSP block WYSIWYG "
     "prmitive share the same clock source."},
    {"ECUT_CUT_MAC_PIPELINE_CLOCK_ILLEGAL", 12831, 'E', false, 1, -1,
     "All pipeline register must share the same clock source for DSP block WYSIWYG primitive \"%1!s!\" and "
     "the input pipeline register must be enabled."},
    {"ECUT_CUT_MAC_PORT_CLEAR_IS_VCC", 19204, 'E', false, 3, -1,
     "WYSIWYG primitive \"%1!s!\" has clear port %2!s![%3!d!] that is driven by VCC"},
    {"ECUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT", 19188, 'E', false, 3, -1,
     "WYSIWYG primitive \"%1!s!\" has clock port %2!s![%3!d!] that is driven by VCC or GND"},
    {"ECUT_CUT_MAC_REG_PORT_OFFSET_MUST_BE_CONNECTED", 15360, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has unconnected port %2!s![%3!d!] -- port must be connected "
     "because corresponding register is used"},
    {"ECUT_CUT_MAC_UNSUPPORTED_PARAM", 12843, 'E', false, 3, -1,
     "Assignment %1!s! of value \"%2!s!\" for atom \"%3!s!\" is invalid. Can't implement the selected "
     "setting with selected device."},
    {"ECUT_CUT_PORT_SIMULTANEOUS", 22615, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" When port %2!s! is used, do not use port %3!s!. "},
    {"ECUT_MAC_DISABLE_REG_BEFORE_REG", 23656, 'E', false, 6, -1,
     "To enable the level3 feature in FP16_SUMOF2MULT_ACC in the DSP block WYSIWYG primitive "
     "\"%1!s!\",disable the %6!s! register(s) and enable the %2!s!, %3!s!, %4!s! and %5!s! registers."},
    {"ECUT_MAC_EMULATION_COEFFICIENT_MODE_NOT_SUPPORTED", 20261, 'E', false, 1, -1,
     "Coefficient mode cannot be used in DSP block WYSIWYG primitive \"%1!s!\" when ASIC_PROTOTYPING .ksf "
     "assignment is set to ON. "},
    {"ECUT_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED", 20260, 'E', false, 1, -1,
     "Internal registers cannot be used in DSP block WYSIWYG primitive \"%1!s!\" when ASIC_PROTOTYPING .ksf "
     "assignment is set to ON. "},
    {"ECUT_MAC_ENABLE_REG_BEFORE_REG", 20225, 'E', false, 3, -1,
     "To use the %3!s! register in the DSP block WYSIWYG primitive \"%1!s!\", you must enable the %2!s! "
     "register(s)."},
    {"ECUT_MAC_INPUT_REG_TIMING_LEVEL", 20081, 'E', false, 1, -1,
     "Ensure that the input registers for all used ports of the DSP block WYSIWYG primitive \"%1!s!\" are "
     "either enabled or disabled."},
    {"WCUT_CUT_FP_MAC_CLOCK_NOT_NONE", 16018, 'W', false, 2, -1,
     "DSP WYSIWYG primitive \"%1!s!\" has clock setting \"%2!s!\" that is not set to \"NONE\"."},
    {"WCUT_CUT_FP_MAC_INCORRECT_PORT_WIDTH", 19205, 'W', false, 4, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has incorrect %2!s! port connection -- port must be %3!d!-bit "
     "wide but %4!d! bits are connected"},
    {"WCUT_CUT_MAC_PORT_CLEAR_IS_VCC", 15356, 'W', false, 3, -1,
     "WYSIWYG primitive \"%1!s!\" has clear port %2!s![%3!d!] that is driven by VCC"},
    {"WCUT_CUT_MAC_PORT_CLOCK_ENABLE_IS_GND", 15357, 'W', true, 3, -1,
     "WYSIWYG primitive \"%1!s!\" has clock enable port %2!s![%3!d!] that is driven by GND"},
    {"WCUT_CUT_MAC_PORT_CLOCK_IS_CONSTANT", 15355, 'W', false, 3, -1,
     "WYSIWYG primitive \"%1!s!\" has clock port %2!s![%3!d!] that is driven by VCC or GND"},
    {"WCUT_MAC_BAD_CLR_PORT_CONNECTION", 19189, 'W', false, 3, -1,
     "The %2!s! port for DSP block WYSIWYG primitive \"%1!s!\" should be GND when none of the %3!s! "
     "registers are enabled. Make sure that the specified registers are enabled or connect the violating "
     "port to GND."},
    {"WCUT_WARNING_MAC_EMULATION_COEFFICIENT_MODE_NOT_SUPPORTED", 20335, 'W', false, 1, -1,
     "This Error has been downgraded to Warning: Block \"%1!s!\" is configured to use mode Coefficient which "
     "does not support Readback/Writeback for ASIC Emulation flow. "},
    {"WCUT_WARNING_MAC_EMULATION_INTERNAL_REGISTER_NOT_SUPPORTED", 20334, 'W', false, 1, -1,
     "This Error has been downgraded to Warning: Block \"%1!s!\" is configured to use clocked internal "
     "register which does not support Readback/Writeback for ASIC Emulation flow. "},
    {"ECUT_CUT_MAC_HV_STAGE_1_PIPELINE_CLKEN_ILLEGAL", 20079, 'E', false, 2, -1,
     "The input pipeline register of dynamic control input \"%2!s!\" of the DSP block WYSIWYG primitive "
     "\"%1!s!\" is enabled without having input pipeline register enabled or it is using different clock "
     "enable source as the input pipeline register."},
    {"ECUT_CUT_MAC_HV_STAGE_2_PIPELINE_CLKEN_ILLEGAL", 20080, 'E', false, 2, -1,
     "The second pipeline register of dynamic control input \"%2!s!\" of the DSP block WYSIWYG primitive "
     "\"%1!s!\" is enabled without having second pipeline register enabled or it is using different clock "
     "enable source as the second pipeline register."},
    {"ECUT_DSP_PRAVIX_CASCADE_DATA_IN_NOT_CONNECT_CASCADE_DATA_OUT", 21588, 'E', false, 1, -1,
     "To properly enable the cascade feature, port CASCADE_DATA_IN for DSP block WYSIWYG primitive \"%1!s!\" "
     "must be connected from the CASCASDE_DATA_OUT port of the previous DSP block."},
    {"ECUT_DSP_PRAVIX_CASCADE_DATA_OUT_NOT_CONNECT_CASCADE_DATA_IN", 21586, 'E', false, 1, -1,
     "To properly enable the cascade feature, port CASCADE_DATA_OUT for DSP block WYSIWYG primitive "
     "\"%1!s!\" must be connected to the CASCASDE_DATA_IN port of the next DSP block."},
    {"ECUT_DSP_PRAVIX_CASCADE_WEIGHT_IN_NOT_CONNECT_CASCADE_WEIGHT_OUT", 21587, 'E', false, 1, -1,
     "To properly enable the cascade feature, port CASCADE_WEIGHT_IN for DSP block WYSIWYG primitive "
     "\"%1!s!\" must be connected from the CASCASDE_WEIGHT_OUT port of the previous DSP block."},
    {"ECUT_DSP_PRAVIX_CASCADE_WEIGHT_OUT_NOT_CONNECT_CASCADE_WEIGHT_IN", 21585, 'E', false, 1, -1,
     "To properly enable the cascade feature, port CASCADE_WEIGHT_OUT for DSP block WYSIWYG primitive "
     "\"%1!s!\" must be connected to the CASCASDE_WEIGHT_IN port of the next DSP block."},
    {"ECUT_DSP_PRAVIX_PORT_CONNECTED_W_PARAM", 21594, 'E', false, 4, -1,
     "When parameter %3!s! is set to \"%4!s!\" the port(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" "
     "should  be connected. Make sure the parameter is set correctly or disconnect the violating port."},
    {"ECUT_MAC_ACCUM_PIPELINE_REG_TIMING_LEVEL", 20087, 'E', false, 1, -1,
     "When ACCUMULATE port is used and input pipeline register is enabled, accum_pipeline_clken for the DSP "
     "block WYSIWYG primitive \"%1!s!\" must be set as the same value as input_pipeline_clken."},
    {"ECUT_MAC_ACCUM_SECOND_PIPELINE_REG_TIMING_LEVEL", 20089, 'E', false, 1, -1,
     "When ACCUMULATE port is used and second pipeline register is enabled, accum_2nd_pipeline_clken for the "
     "DSP block WYSIWYG primitive \"%1!s!\" must be set as the same value as second_pipeline_clken."},
    {"ECUT_MAC_BAD_CLR_PORT_CONNECTION", 18531, 'E', false, 3, -1,
     "The %2!s! port for DSP block WYSIWYG primitive \"%1!s!\" should be GND when none of the %3!s! "
     "registers are enabled. Make sure that the specified registers are enabled or connect the violating "
     "port to GND."},
    {"ECUT_MAC_BAD_CONNECTED_PORT_WIDTH", 17902, 'E', false, 3, -1,
     "Port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" when connected should be %3!s! bits wide."},
    {"ECUT_MAC_BAD_PORT_WIDTH_W_PARAM", 17860, 'E', false, 5, -1,
     "The width of port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should be %3!s! bits when parameter "
     "%4!s! is set to \"%5!s!\"."},
    {"ECUT_MAC_CHAININ_NOT_CONNECT_CHAINOUT", 17900, 'E', false, 1, -1,
     "To properly enable the chainadder feature, port CHAININ for DSP block WYSIWYG primitive \"%1!s!\" must "
     "be connected from the CHAINOUT port of the previous DSP block."},
    {"ECUT_MAC_DIFF_BX_BY_CLOCK_IN_MODE", 17906, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has different settings for bx_clock and by_clock in "
     "operation_mode \"%2!s!\". When one of the clocks are used, the other must also be driven by the same "
     "clock source."},
    {"ECUT_MAC_DIFF_CTRL_INPUT_REG_CLK", 17904, 'E', false, 1, -1,
     "The dynamic control signals input register clocks \"load_const_clock\", \"accumulate_clock\", "
     "\"negate_clock\" and \"sub_clock\" of the DSP block WYSIWYG primitive \"%1!s!\" should be driven by "
     "the same clock source. However, each clock signal can be individually bypassed (meaning no input "
     "register is used for the corresponding dynamic control signal) by assigning the value \"none\"."},
    {"ECUT_MAC_DIFF_SCANIN_CHAININ_SOURCE", 17891, 'E', false, 1, -1,
     "Ports SCANIN and CHAININ for DSP block WYSIWYG primitive \"%1!s!\" are connected from different DSP "
     "blocks. Make sure that ports SCANIN and CHAININ of the specified DSP block are connected from the same "
     "DSP block."},
    {"ECUT_MAC_DIFF_SCANOUT_CHAINOUT_DEST", 17894, 'E', false, 1, -1,
     "Ports SCANOUT and CHAINOUT for DSP block WYSIWYG primitive \"%1!s!\" are connected to different DSP "
     "blocks. Make sure that ports SCANOUT and CHAINOUT of the specified DSP block are connected to the same "
     "DSP block."},
    {"ECUT_MAC_INPUT_PIPELINE_REG_TIMING_LEVEL", 20082, 'E', false, 1, -1,
     "Input pipeline register for DSP block WYSIWYG primitive \"%1!s!\" can only be enabled when (1) "
     "Pre-adder and/or Internal coefficient feature and input register and output register are used, OR (2) "
     "Input register and second pipeline register are used, OR (3) Input register, second pipeline register "
     "and output register are used."},
    {"ECUT_MAC_INVALID_2ND_PIPELINE_SYSTOLIC_CLK", 17907, 'E', false, 1, -1,
     "When in systolic mode and the second pipeline register is used for DSP block WYSIWYG primitive "
     "\"%1!s!\", second_pipeline_clock and input_systolic_clock must share the same clock source."},
    {"ECUT_MAC_INVALID_BOT_MULT_CONNECTION", 18312, 'E', false, 1, -1,
     "In order to use port RESULTB from the bottom multiplier for DSP block WYSIWYG primitive \"%1!s!\", "
     "ports BY and BX or COEFSELB must be connected."},
    {"ECUT_MAC_INVALID_SYSTOLIC_CHAIN_WIDTH", 18313, 'E', false, 4, -1,
     "The width of port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should be %3!s! bits when the "
     "operation mode  is set to \"%4!s!\". A DSP in systolic mode can only connect to/from another DSP in "
     "systolic mode."},
    {"ECUT_MAC_LOADCONST_PIPELINE_REG_TIMING_LEVEL", 20088, 'E', false, 1, -1,
     "When LOADCONST port is used and input pipeline register is enabled, load_const_pipeline_clken for the "
     "DSP block WYSIWYG primitive \"%1!s!\" must be set as the same value as input_pipeline_clken."},
    {"ECUT_MAC_LOADCONST_SECOND_PIPELINE_REG_TIMING_LEVEL", 20090, 'E', false, 1, -1,
     "When LOADCONST port is used and second pipeline register is enabled, load_const_2nd_pipeline_clken for "
     "the DSP block WYSIWYG primitive \"%1!s!\" must be set as the same value as second_pipeline_clken."},
    {"ECUT_MAC_PARAM_MISMATCH_PARAM_W_COND", 17873, 'E', false, 4, -1,
     "Parameter %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should have the same value as parameter "
     "%3!s! when %4!s!."},
    {"ECUT_MAC_PARAM_VAL_SUPPORTED_W_PARAM", 17871, 'E', false, 5, -1,
     "Parameter(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" can only be set to \"%3!s!\" if parameter "
     "%4!s! is set to \"%5!s!\"."},
    {"ECUT_MAC_PORT_CONNECTED_W_2_PARAM", 17872, 'E', false, 6, -1,
     "Port(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should not be connected when parameter %3!s! "
     "is set to \"%4!s!\" and %5!s! is set to %6!s!. Make sure the parameters are set correctly or "
     "disconnect the violating port."},
    {"ECUT_MAC_PORT_CONNECTED_W_PARAM_CONST", 22090, 'E', false, 4, -1,
     "Port(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should not be connected to constant value "
     "2'b11 when parameter %3!s! is set to \"%4!s!\". Make sure the parameter is set correctly or disconnect "
     "the violating port."},
    {"ECUT_MAC_PORT_DIFF_ITERM_BUS_SRC", 17884, 'E', false, 2, -1,
     "Port %2!s! bus should have signals from the same source for DSP block WYSIWYG primitive \"%1!s!\". "
     "Check that all bus signals are coming from another DSP block."},
    {"ECUT_MAC_PORT_UNCONNECTED_W_PARAM", 17858, 'E', false, 4, -1,
     "Port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should be connected when parameter %3!s! is set "
     "to \"%4!s!\"."},
    {"ECUT_MAC_REG_NOT_ENABLE", 22987, 'E', false, 2, -1,
     "When \"%2!s!\" for DSP block WYSIWYG primitive \"%1!s!\" is selected, all the DSP block registers must "
     "be enabled."},
    {"ECUT_MAC_SECOND_PIPELINE_REG_TIMING_LEVEL", 20083, 'E', false, 1, -1,
     "Second pipeline registers for DSP block WYSIWYG primitive \"%1!s!\" can be enabled only under one of "
     "the following conditions: An input register is used; Neither the pre-adder feature or the internal "
     "coefficient feature are not used but both an input register and an output register are used; An input "
     "register and an input pipeline register are used; An input register, an input pipeline register, and "
     "an output register are used."},
    {"ECUT_MAC_SINGLE_BOT_MULT", 18311, 'E', false, 1, -1,
     "The bottom multiplier cannot be used for a single multiply operation for the DSP block WYSIWYG "
     "primitive \"%1!s!\". The top multiplier should be used instead. Make sure the input and output ports "
     "for the bottom multiplier are disconnected."},
    {"ECUT_MAC_TOP_BOT_MULT_PARAM_MISMATCH", 17870, 'E', false, 5, -1,
     "The %2!s! feature on the top and bottom multiplier for DSP block WYSIWYG primitive \"%1!s!\" should be "
     "used simultaneously. Make sure that parameters %3!s! and %4!s! are both set to \"%5!s!\" to enable the "
     "feature."},
    {"ECUT_MAC_UNSUPPORT_PORT_FOR_HV_RK", 25007, 'E', false, 0, -1,
     "The dynamic chainout feature for fixed-point DSP is an advanced feature not supported in the current "
     "release. Disconnect the disable_chainout port and contact Ostrel for details."},
    {"WCUT_CUT_MAC_PIPELINE_CLKEN_NOT_SUPPORT", 20085, 'W', true, 3, -1,
     "The parameter \"%2!s!\" of DSP block WYSIWYG primitive \"%1!s!\" should be set to \"no_reg\" when port "
     "%3!s! is a constant value or disconnected."},
    {"WCUT_MAC_BAD_PARAM_W_COND_WARNING", 20651, 'W', false, 4, -1,
     "Parameter(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" must be %3!s! when %4!s!."},
    {"WCUT_MAC_PORT_CLR_CONNECTED_VCC", 17903, 'W', false, 2, -1,
     "Port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" is connected to VCC, resulting in the output "
     "signals always being cleared."},
    {"WCUT_MAC_PORT_DISABLE_CHAIN_CONNECTED_VCC", 20086, 'W', false, 2, -1,
     "The port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" is currently connected to VCC. This signal "
     "will be fed to a register which is susceptible to any clear signal from the CLR[0] input port."},
    {"WCUT_MAC_PORT_WIDTH_MISMATCH_PARAM_BX_AND_BY", 20552, 'W', false, 3, -1,
     "The width of port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should match the value given by the "
     "parameter %3!s!."},
    {"ECUT_CUT_MAC_PLUS_36_BY_SIGN_INVALID", 12821, 'E', false, 1, -1,
     "Mac Block \"%1!s!\" is improperly configured. Parameter signed_mby must be set to 'false'  when Mode "
     "is 18x18 Plus 36."},
    {"ECUT_CUT_MAC_PREADDER_SUB_WITH_UNSIGNED_DATAIN", 12401, 'E', false, 2, -1,
     "The specified \"%1!s!\" DSP block WYSIWYG primitive does not support preadder subtraction with "
     "unsigned datain in %2!s! device family."},
    {"ECUT_CUT_MAC_REDUNDANT_CLK", 21184, 'E', false, 3, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" clock \"%2!s!\" and clock \"%3!s!\" should not be used "
     "simultaneously"},
    {"ECUT_CUT_MAC_UNSUPPORTED_MODE", 11944, 'E', false, 1, -1,
     "operation_mode of atom \"%1!s!\" is invalid. Can't implement the selected mode with selected device."},
    {"ECUT_MAC_ACC_NO_OUTPUT_CLOCK", 16600, 'E', false, 1, -1,
     "You connected the \"accumulate\" port for the DSP block WYSIWYG primitive \"%1!s!\" which requires the "
     "output register to be enabled. Select a clock source for the output register."},
    {"ECUT_MAC_BAD_PARAM_W_COND", 17865, 'E', false, 4, -1,
     "Parameter(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" must be %3!s! when %4!s!."},
    {"ECUT_MAC_CHAINOUT_NOT_CONNECT_CHAININ", 17901, 'E', false, 1, -1,
     "To properly enable the chainadder feature, port CHAINOUT for DSP block WYSIWYG primitive \"%1!s!\" "
     "must be connected to the CHAININ port of the next DSP block and circular connection is not allowed"},
    {"ECUT_MAC_FEATURE_NOT_SUPPORTED_W_PARAM", 17869, 'E', false, 6, -1,
     "The %2!s! feature for DSP block WYSIWYG primitive \"%1!s!\" is not supported when parameter %3!s! is "
     "set to %4!s!. Change the specified parameter or disable the feature by changing parameter %5!s! to "
     "\"%6!s!\"."},
    {"ECUT_MAC_ILLEGAL_DATA_CONNECTION", 17856, 'E', false, 2, -1,
     "The DSP block WYSIWYG primitive \"%1!s!\" requires that the %2!s! data ports be connected in the "
     "current operation mode. Make sure the specified ports of the specified WYSIWYG are connected."},
    {"ECUT_MAC_INTERNAL_PORT_CONNECTED", 18710, 'E', false, 2, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has internal use-only port %2!s! connected. Please disconnect "
     "this port."},
    {"ECUT_MAC_PORT_CONNECTED_W_PARAM", 17857, 'E', false, 4, -1,
     "Port(s) %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should not be connected when parameter %3!s! "
     "is set to \"%4!s!\". Make sure the parameter is set correctly or disconnect the violating port."},
    {"ECUT_MAC_PORT_FANOUT_EXCEED_ONE", 17896, 'E', false, 2, -1,
     "Port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" must only drive one port. "},
    {"ECUT_MAC_PORT_WIDTH_MISMATCH_PARAM", 17861, 'E', false, 3, -1,
     "The width of port %2!s! for DSP block WYSIWYG primitive \"%1!s!\" should match the value given by the "
     "parameter %3!s!."},
    {"ECUT_MAC_SCANIN_NOT_CONNECT_SCANOUT", 17883, 'E', false, 1, -1,
     "To enable the scan chain feature, port SCANIN for DSP block WYSIWYG primitive \"%1!s!\" must be "
     "connected from the SCANOUT port of another DSP block."},
    {"ECUT_MAC_SCANOUT_NOT_CONNECT_SCANIN", 17893, 'E', false, 1, -1,
     "To properly enable the scan chain feature, port SCANOUT for DSP block WYSIWYG primitive \"%1!s!\" must "
     "be connected to the SCANIN port of another DSP block and circular connection is not allowed"},
    {"WCUT_CUT_FP_MAC_CLEAR_TYPE_SHOULD_BE_NONE", 19190, 'W', true, 1, -1,
     "DSP block WYSIWYG primitive \"%1!s!\" has clear type not set as none but the clear port is either "
     "disconnected or connected to ground."},
    {"WCUT_CUT_MAC_PIPELINE_CLOCK_NOT_SUPPORT", 18668, 'W', false, 3, 1,
     "The parameter \"%2!s!\" of DSP block WYSIWYG primitive \"%1!s!\" should be set to \"NONE\" when port "
     "%3!s! is a constant value or disconnected."},
    {"ECUT_CUT_GENERIC_PLL_DW_FRACTIONAL_MODE", 13206, 'E', false, 2, -1,
     "Generic PLL instance \"%1!s!\" is configured as a fractional PLL, but Generic PLLs do not support "
     "fractional frequency synthesis in \"%2!s!\".  Please update the design by either changing the current "
     "PLL to support only integer frequency synthesis or replacing this instance with an explicitly "
     "generated fractional PLL."},
    {"ECUT_CUT_PARAM_VALUE_NOT_EXPECTED", 15028, 'E', false, 5, -1,
     "%1!s! \"%2!s!\" has parameter %3!s! with illegal value %4!s! -- only value %5!s! is legal"},
    {"ECUT_CUT_PARAM_VALUE_NOT_IN_LIST", 15032, 'E', false, 5, -1,
     "Primitive %1!s! \"%2!s!\" has parameter %3!s! with illegal value %4!s! -- value must be one of the "
     "%5!d! legal values"},
    {"ECUT_CUT_PLL_COMPUTATION_FAILED", 15538, 'E', false, 2, -1,
     "Can't implement PLL \"%1!s!\" as %2!s! PLL type"},
    {"ECUT_CUT_PLL_OUTFREQ_ILLEGAL", 15534, 'E', false, 4, -1,
     "PLL clock output %1!s! feeding %2!s! has illegal output frequency of %3!s! that must be %4!s!"},
    {"ECUT_CUT_VRN_PLL_INFREQ_OUT_OF_RANGE", 15532, 'E', false, 6, -1,
     "inclk%1!d! input frequency of %4!s! for %2!s! PLL \"%3!s!\" must be in the frequency range of %5!s! to "
     "%6!s!"},
    {"ECUT_CUT_VRN_PLL_M_N_MUST_BOTH_BE_ONE_OR_NEITHER", 15086, 'E', false, 3, -1,
     "Values of parameter %1!s! and %2!s! of PLL \"%3!s!\" must both be 1 or neither should be 1"},
    {"ECUT_CUT_VRN_PLL_PARAM_VALUE_BAD_INCREMENT", 15027, 'E', false, 4, -1,
     "PLL \"%1!s!\" has parameter %2!s! with illegal value %3!s! -- value must be an increment of %4!s!"},
    {"ECUT_CUT_VRN_PLL_PARAM_VALUE_NOT_EXPECTED", 15029, 'E', false, 4, -1,
     "PLL \"%1!s!\" has parameter %2!s! with illegal value %3!s! -- only value %4!s! is legal"},
    {"ECUT_CUT_VRN_PLL_PARAM_VALUE_NOT_IN_RANGE", 15026, 'E', false, 5, -1,
     "PLL \"%1!s!\" has parameter %2!s! with illegal value %3!s! -- value must be between %4!s! and %5!s!"},
    {"ECUT_CUT_VRN_PLL_TYPE_WRONG_FOR_USAGE", 15097, 'E', false, 2, -1,
     "Can't implement PLL \"%2!s!\" of type %1!s! -- current design requires different PLL type"},
    {"ECUT_PLL_CASC_IN_USED_FOR_FIRST_OUTPUT_COUNTER", 15540, 'E', false, 2, -1,
     "PLL \"%1!s!\" has counter %2!s! that uses cascade input, but no other counter cascades into counter "
     "%2!s!"},
    {"ECUT_PLL_EXTERNAL_FEEDBACK_CLOCK_OUTPUT_NOT_CONNECTED_TO_A_PIN_ERROR", 15036, 'E', false, 1, -1,
     "PLL \"%1!s!\" is using external feedback, but none of the PLL output clocks are connected to a pin"},
    {"ECUT_PLL_PHASE_TAP_MUST_BE_ZERO_IF_USING_CASC_IN", 15539, 'E', false, 3, -1,
     "VCO phase tap parameter %1!s! must be 0 when counter %2!s! uses cascade input for PLL \"%3!s!\""},
    {"ICUT_CUT_PLL_COMPUTATION_SUCCESS", 15535, 'I', false, 3, -1,
     "Implemented %3!s! \"%1!s!\" as %2!s! PLL type"},
    {"ICUT_CUT_PLL_SOURCE_SYNC_INPUT_COMPENSATE_SET", 15574, 'I', false, 2, -1,
     "Input \"%2!s!\" that is fed by the compensated output clock of PLL \"%1!s!\" in Source Synchronous "
     "mode has been set as a compensated input"},
    {"ICUT_CUT_PLL_SOURCE_SYNC_MULTIPLE_INPUT_COMPENSATE_SET", 15577, 'I', false, 1, -1,
     "Several inputs fed by the compensated output clock of PLL \"%1!s!\" in Source Synchronous mode are set "
     "as compensated input"},
    {"ICUT_CUT_PLL_SOURCE_SYNC_NO_INPUT_COMPENSATE_SET", 15575, 'I', false, 1, -1,
     "None of the inputs fed by the compensated output clock of PLL \"%1!s!\" in Source Synchronous mode are "
     "set as the compensated input"},
    {"ICUT_CUT_VRN_PARAM_VALUE_LIST", 15034, 'I', false, 2, -1, "Parameter %1!s! has legal values of %2!s!"},
    {"ICUT_CUT_VRN_PLL_CHANGED_INVALID_LOCK_TO", 15582, 'I', false, 3, -1,
     "Changing unlock parameter of PLL \"%1!s!\" from %2!d! to %3!d! half clock cycles of the pre-scaler "
     "output"},
    {"ICUT_CUT_VRN_PLL_CHANGED_VALID_LOCK_TO", 15583, 'I', false, 3, -1,
     "Changing lock parameter of PLL \"%1!s!\" from %2!d! to %3!d! half clock cycles of the pre-scaler "
     "output"},
    {"ICUT_CUT_VRN_PLL_PARAMETERS_FACTORS", 15099, 'I', false, 5, -1,
     "Implementing clock multiplication of %2!d!, clock division of %3!d!, and phase shift of %4!d! degrees "
     "(%5!d! ps) for %1!s! port"},
    {"ICUT_CUT_VRN_PLL_SET_PLL_COMPENSATE", 15571, 'I', false, 3, -1,
     "Compensating output pin \"%1!s!\", which is fed by %2!s! port of PLL \"%3!s!\""},
    {"ICUT_PLL_EVEN_COUNTER_CONTROL_PARAM_USED", 15548, 'I', false, 2, -1,
     "Even counter mode or value control parameter %1!s! set to value %2!s!"},
    {"ICUT_PLL_MIGRATION_INFO_BEING_USED", 15552, 'I', false, 0, -1,
     "PLL constraints from migration devices are also being used"},
    {"ICUT_PLL_OUTPUT_COUNTERS_FORCED", 15544, 'I', false, 1, -1,
     "PLL \"%1!s!\" has output clocks forced to use specific counters"},
    {"ICUT_PLL_OUTPUT_COUNTER_FORCED_BY_ASSMT", 15546, 'I', false, 2, -1,
     "PLL output clock \"%1!s!\" has PLL_FORCE_OUTPUT_COUNTER assignment forcing use of counter \"%2!s!\" "
     "for this output clock"},
    {"ICUT_PLL_PRESERVE_COUNTER_ORDER_OPTION_USED", 15550, 'I', false, 1, -1,
     "Clock router will preserve the counter order because %1!s!"},
    {"WCUT_CUT_GENERIC_PLL_LOCKED_MISSING", 21300, 'W', false, 3, -1,
     "%1!s! port on the PLL is not properly connected on instance \"%3!s!\". The %1!s! port on the PLL "
     "should be connected when the %2!s! port is connected. Although it is unnecessary to connect the %1!s! "
     "signal, any logic driven off of an output clock of the PLL will not know when the PLL is locked and "
     "ready."},
    {"WCUT_CUT_PLL_ACTUAL_BANDWIDTH_NOT_IN_TYPE_RANGE", 15567, 'W', false, 3, -1,
     "Can't achieve requested %1!s! bandwidth type; current PLL requires a bandwidth value of %2!s! -- "
     "achieved bandwidth of %3!s!"},
    {"WCUT_CUT_PLL_COMPUTATION_SUCCESS_WITH_CRITICAL_WARNINGS", 15537, 'W', false, 3, 1,
     "Implemented %3!s! \"%1!s!\" as %2!s! PLL type, but with critical warnings"},
    {"WCUT_CUT_PLL_COMPUTATION_SUCCESS_WITH_WARNINGS", 15536, 'W', false, 3, -1,
     "Implemented %3!s! \"%1!s!\" as %2!s! PLL type, but with warnings"},
    {"WCUT_CUT_PLL_LOOP_PARAMETERS_BANDWIDTH_NOT_OPTIMAL", 15525, 'W', false, 1, 1,
     "Can't achieve optimal bandwidth value for PLL \"%1!s!\" with the current set of internal parameters"},
    {"WCUT_CUT_PLL_SOURCE_SYNC_IGNORE_PLL_COMPENSATE", 15578, 'W', false, 1, -1,
     "PLL Compensation logic option on input \"%1!s!\" will be ignored."},
    {"WCUT_CUT_PLL_SOURCE_SYNC_TOO_MANY_INPUT_COMPENSATE_SET", 15576, 'W', false, 1, -1,
     "PLL Compensation logic option is specified for several inputs that are fed by the compensated output "
     "clock of PLL \"%1!s!\" in Source Synchronous mode"},
    {"WCUT_CUT_VRN_PLL_ACTUAL_BANDWIDTH_VERY_DIFF", 15566, 'W', false, 3, -1,
     "Can't achieve requested bandwidth of %1!s! MHz for PLL \"%2!s!\" -- achieved bandwidth of %3!s! MHz"},
    {"WCUT_CUT_VRN_PLL_BAD_DUTY_CYCLE", 15563, 'W', false, 3, -1,
     "Enhanced PLL \"%1!s!\" has %3!s! port with duty cycle value %2!s! -- for the lock filter to function "
     "correctly, the duty cycle value must be more than 40% or less than 60%"},
    {"WCUT_CUT_VRN_PLL_DOWNSPREAD_ILLEGAL", 15530, 'W', false, 2, 1,
     "Down spread value %1!s!% is greater than %2!s!%"},
    {"WCUT_CUT_VRN_PLL_FPOLE_ILLEGAL", 15521, 'W', false, 2, 1,
     "Pole frequency %1!s! MHz is smaller than the loop bandwidth %2!s! MHz"},
    {"WCUT_CUT_VRN_PLL_FZERO_ILLEGAL", 15522, 'W', false, 2, 1,
     "Zero frequency %1!s! MHz is greater than the loop bandwidth %2!s! MHz"},
    {"WCUT_CUT_VRN_PLL_IGNORE_PLL_COMPENSATE", 15573, 'W', false, 1, -1,
     "Can't compensate output pin \"%1!s!\""},
    {"WCUT_CUT_VRN_PLL_INVALID_LOCK_RANGE", 15585, 'W', false, 3, 1,
     "Minimum frequency %3!s! is greater than maximum frequency %2!s! -- cannot lock PLL \"%1!s!\" when "
     "minimum frequency range is greater than maximum frequency range"},
    {"WCUT_CUT_VRN_PLL_MODE_CHANGED", 15090, 'W', false, 2, 1,
     "Changed operation mode of PLL \"%1!s!\" to %2!s!"},
    {"WCUT_CUT_VRN_PLL_OUTSIDE_LOCK_RANGE", 15556, 'W', false, 3, 1,
     "Input frequency of PLL \"%1!s!\" must be in the frequency range of %3!s! to %2!s! for locking"},
    {"WCUT_CUT_VRN_PLL_PARAMETER_DIFF", 15520, 'W', false, 3, -1,
     "Can't achieve requested value %1!s! of parameter %2!s! -- achieved value of %3!s!"},
    {"WCUT_CUT_VRN_PLL_PARAMETER_DIFF2", 15559, 'W', false, 4, -1,
     "Can't achieve requested value %3!s! for clock output %2!s! of parameter %1!s! -- achieved value of "
     "%4!s!"},
    {"WCUT_CUT_VRN_PLL_SET_COMPENSATE_CLK", 15564, 'W', false, 2, -1,
     "Compensate clock of PLL \"%1!s!\" has been set to %2!s!"},
    {"WCUT_CUT_VRN_PLL_SPREAD_FREQ_ILLEGAL", 15529, 'W', false, 4, 1,
     "PLL \"%1!s!\" has spread frequency of %2!s!, but must be in the frequency range of %3!s! to %4!s!"},
    {"WCUT_CUT_VRN_PLL_TOO_MANY_PLL_COMPENSATE", 15572, 'W', false, 2, -1,
     "PLL Compensation logic option is specified for several output pins that are fed by %1!s! port of PLL "
     "\"%2!s!\""},
    {"WCUT_PLL_EVEN_COUNTER_CONTROL_NOT_SATISFIED", 15549, 'W', false, 2, -1,
     "PLL clock output %1!s! was implemented with  counter that uses odd counter mode or value --  %2!s! "
     "parameter is not satisfied"},
    {"WCUT_PLL_FORCE_OUTPUT_COUNTER_OVERRIDES_PRESERVE_PLL_COUNTER_ORDER", 15551, 'W', false, 1, -1,
     "PRESERVE_PLL_COUNTER_ORDER assignment on PLL \"%1!s!\" is not honored because PLL_FORCE_OUTPUT_COUNTER "
     "assignment on at least one of the output clocks does not permit it"},
    {"WCUT_PLL_HAS_HIGH_COMP_VARIATION", 15526, 'W', false, 1, 1,
     "PLL \"%1!s!\" has settings that may result in high compensation variability"},
    {"WCUT_PLL_HAS_HIGH_COMP_VARIATION_LOCK_CIRCUIT_FAIL", 15527, 'W', false, 1, 1,
     "PLL \"%1!s!\" has settings that may cause the lock circuit to fail due to high compensation "
     "variability."},
    {"WCUT_PLL_HIGH_COMP_VARIABILITY_FOR_MILITARY_TEMP", 15528, 'W', false, 1, 1,
     "PLL \"%1!s!\" has settings that can result in high compensation variability when operating in a "
     "military temperature range"},
    {"WCUT_PLL_INVALID_GATE_LOCK_COUNTER_VALUE", 15554, 'W', false, 5, -1,
     "PLL \"%1!s!\" has the gated lock counter value set to %2!d! which is less than the recommended value "
     "of %3!d! (when inclk[%4!d!] has input frequency specified as %5!s!)"},
    {"WCUT_PLL_INVALID_LVDS_DATARATE", 15555, 'W', false, 4, -1,
     "PLL \"%1!s!\" has illegal LVDS data rate of %2!s! -- data rate must be between %3!s! and %4!s!"},
    {"WCUT_PLL_INVALID_VCO_FREQUENCY", 15910, 'W', false, 4, -1,
     "PLL \"%1!s!\" has parameters set requesting a VCO frequency of %2!s! -- the requested frequency must "
     "be between %3!s! and %4!s!"},
    {"WCUT_PLL_LVDS_NOT_FEEDING_SERDES_CONVERTED", 15052, 'W', false, 1, -1,
     "LVDS PLL \"%1!s!\" was converted to a regular PLL because it does not feed an LVDS receiver or "
     "transmitter"},
    {"WCUT_PLL_MIGRATION_INFO_IGNORED", 15553, 'W', false, 0, -1,
     "PLL constraints from migration devices are being ignored"},
    {"WCUT_PLL_OUTPUT_COUNTERS_FORCED_AND_IGNORED", 15545, 'W', false, 1, -1,
     "PLL \"%1!s!\" has output clocks forced to use specific counters, but with some assignments ignored"},
    {"WCUT_PLL_OUTPUT_COUNTER_FORCED_ASSMT_IGNORED", 15547, 'W', false, 2, -1,
     "Ignored PLL_FORCE_OUTPUT_COUNTER assignment forcing use of counter \"%2!s!\" for PLL output clock "
     "\"%1!s!\""},
    {"WCUT_PLL_PFDFREQ_BANDWIDTH_ILLEGAL", 15523, 'W', false, 4, 1,
     "PLL PFD frequency of %1!s! MHz for inclk[%2!d!] is less than minimum required PFD frequency of %3!s! "
     "MHz, which is %4!d! times the bandwidth value -- PFD frequency value must be at least %4!d! times the "
     "bandwidth value to ensure optimal PLL performance"},
    {"ECUT_CUT_ATOM_PINS_MISSING_IO_STANDARD", 15715, 'E', false, 0, -1,
     "One or more pins are missing I/O standard assignments"},
    {"ECUT_CUT_ATOM_PIN_MISSING_IO_STANDARD", 15716, 'E', false, 1, -1,
     "Pin %1!s! is missing an I/O standard assignment"},
    {"ECUT_CUT_CANNOT_PLACE_OUTPUT_BIR_PIN_ON_INPUT_ONLY_LOC", 15713, 'E', false, 2, -1,
     "Can't place output or bidirectional pin %1!s! in input pin location %2!s!"},
    {"ECUT_CUT_DIFFERENT_COMPLEMENT_PINS_FROM_INPUT_AND_OUTPUT_PATH", 21169, 'E', false, 1, -1,
     "Complement pins obtained for the bidirectional differential pin %1!s! via the input and output paths "
     "are different -- the configuration is invalid"},
    {"ECUT_CUT_DIFFERENT_IOSTD_ON_DIFFERENTIAL_PAIR", 21177, 'E', false, 4, -1,
     "Pins %1!s! and %2!s! form a differential pair. However, %1!s! has an I/O standard %3!s! and %2!s! has "
     "an I/O standard %4!s!."},
    {"ECUT_CUT_DIFFERENT_IOSTD_WITH_NO_COMPLEMENT_PIN", 21178, 'E', false, 2, -1,
     "Pin %1!s! has a differential I/O standard %2!s!. However, the complement pin is missing."},
    {"ECUT_CUT_FANOUT_BETWEEN_DIFF_NETLIST", 22886, 'E', false, 2, -1,
     "Fanout connections between atoms \"%1!s!\" and \"%2!s!\" can be added only in the same netlist."},
    {"ECUT_CUT_INVALID_OPERATING_CONDITION", 21075, 'E', false, 2, -1,
     "The %1!s! value of '%2!s!' is illegal for the currently selected part."},
    {"ECUT_CUT_INVALID_SUPPLY_VOLTAGE_VALUE", 21191, 'E', false, 2, -1,
     "Supply voltage value %1!s! set to the '%2!s!' power rail is illegal for the selected device."},
    {"ECUT_CUT_INVALID_SUPPLY_VOLTAGE_VALUE_WRT_CORE_VOLTAGE", 16717, 'E', false, 3, -1,
     "Supply voltage %1!s! set to the '%2!s!' power rail is illegal with respect to core voltage %3!s!. "
     "Change the supply voltage to a legal value. Refer to the Pin Connection Guidelines for the target "
     "device family for legal values."},
    {"ECUT_CUT_OBUF_OE_PORT_IS_NOT_CONNECTED_TO_PSEUDO_DIFF", 21172, 'E', false, 4, -1,
     "%1!s! port of the single-ended output buffer %2!s! is not connected to the %3!s! port of the "
     "pseudo-differential output node %4!s!"},
    {"ECUT_CUT_OE_ABSENT_FOR_PSEUDO_DIFF_BIDIR_PIN", 21168, 'E', false, 3, -1,
     "Bidirectional pin %1!s! with a pseudo-differential I/O standard must use the %2!s! port of the node "
     "%3!s!"},
    {"ECUT_CUT_PIN_DOESNT_SUPPORT_CURRENT_STRENGTH", 15712, 'E', false, 4, -1,
     "Pin %1!s! does not support I/O standard %2!s! with Current Strength %3!s! for location %4!s!"},
    {"ECUT_CUT_PIN_DOESNT_SUPPORT_TERMINATION_ENUM", 15711, 'E', false, 4, -1,
     "Pin %1!s! does not support I/O standard %2!s! with Termination setting %3!s! for location %4!s!"},
    {"ECUT_CUT_POSTIVE_NEGATIVE_OE_DO_NOT_HAVE_SAME_INVERSION", 21167, 'E', false, 2, -1,
     "Output enable ports of the bidirectional pins %1!s! and %2!s! with pseudo_differential I/O standards "
     "do not have the same inversion"},
    {"ECUT_CUT_PSEUDO_DIFF_OBUF_OE_USED_CANT_SPLIT_DIFF_OBUF", 21165, 'E', false, 1, -1,
     "Pin \"%1!s!\" has a pseudo-differential I/O standard, but does not have its complement pin. Because "
     "the output enable of the differential buffer is in use, the Fitter will not split the differential "
     "buffer to create a negative path without a complement output enable path."},
    {"ECUT_CUT_PSEUDO_DIFF_OUT_WITH_INCOMPATIBLE_IOSTD", 21179, 'E', false, 4, -1,
     "Pins %1!s! and %2!s! form a differential pair and uses pseudo-differential output node %3!s!. However, "
     "these pins also have an I/O standard %4!s! that cannot be supported by the pseudo-differential output "
     "node."},
    {"ECUT_CUT_PSEUDO_DIFF_PAD_HAVE_DIFFERENT_OE_GROUP", 21173, 'E', false, 4, -1,
     "Pins %1!s! and %2!s! have values %3!d! and %4!d! respectively for the output enable group assignment. "
     "These two pins form a pseudo-differential pair but they belong to a different output enable group"},
    {"ECUT_CUT_PSEUDO_DIFF_PAIR_DO_NOT_HAVE_SAME_PIN_DIRECTION", 21171, 'E', false, 2, -1,
     "Pins %1!s! and %2!s! form a pseudo-differential pair, but they do not have the same pin direction"},
    {"ECUT_CUT_PSEUDO_DIFF_PORT_IS_NOT_CONNECTED_TO_OBUF", 21174, 'E', false, 2, -1,
     "%1!s! port of the pseudo-differential output node %2!s! is not connected to a single-ended output "
     "buffer"},
    {"ECUT_CUT_TRUE_DIFFERENTIAL_INPUT_BUFFER_WITH_INCOMPATIBLE_IOSTD", 21175, 'E', false, 4, -1,
     "Pins %1!s! and %2!s! form a differential pair and use true differential input buffer %3!s!. However, "
     "the pins also have an I/O standard %4!s! which cannot be supported by a true differential input "
     "buffer."},
    {"ECUT_CUT_TRUE_DIFFERENTIAL_OUTPUT_BUFFER_WITH_INCOMPATIBLE_IOSTD", 21176, 'E', false, 4, -1,
     "Pins %1!s! and %2!s! form a differential pair and use a true differential output buffer %3!s!. "
     "However, these pins also have an I/O standard %4!s! which cannot be supported by a true differential "
     "output buffer."},
    {"ECUT_CUT_TRUE_DIFFERENTIAL_OUTPUT_CONNECT_TO_SIGNAL_SPLITTER", 21170, 'E', false, 1, -1,
     "True differential output buffer %1!s! cannot connect to the output port of a pseudo-differential "
     "output node"},
    {"ECUT_CUT_USR_DEFINE_COMPLEMENT_PIN", 21164, 'E', false, 1, 1,
     "The fitter is unable to create the complement pin \"%1!s!\" automatically because the same name has "
     "been used in some I/O pin user assignment(s)"},
    {"ECUT_M20KDSP_IN_CPA_CONNECTION", 19432, 'E', false, 2, -1,
     "Transfer between periphery (%1!s!) and DSP or RAM (%2!s!) will make timing transfer impossible."},
    {"ECUT_M20KDSP_IN_CPA_CONNECTION_THROUGH_LCELL", 19433, 'E', false, 2, -1,
     "Transfer between periphery and DSP or RAM (%2!s!) through logic cell (%1!s!) will make timing transfer "
     "impossible."},
    {"ECUT_UNKNOWN_OUTPUT_PIN_LOAD_SECTION_ID", 21152, 'E', false, 1, -1,
     "Unknown OUTPUT_PIN_LOAD section \"%1!s!\""},
    {"ICUT_CUT_DEFAULT_OPERATING_CONDITION", 21076, 'I', false, 2, 0,
     "%1!s! operating condition is not set. Assuming a default value of '%2!s!'."},
    {"ICUT_CUT_HSSI_VCCER_VCCET_VOLTAGE_ASSINGNMENT_MISSING_INFO", 19022, 'I', false, 1, -1,
     "A default voltage has been automatically assigned to \"%1!s!\". Refer to .pin report for more "
     "information. If this value is not valid, use the KSF assignment \"set_instance_assignment -name "
     "XCVR_VCCR_VCCT_VOLTAGE -to <to> -entity <entity name> <value>\" to specify the desired voltage. "},
    {"ICUT_CUT_USING_OPERATING_CONDITION", 21077, 'I', false, 2, 0, "%1!s! is %2!s!"},
    {"WCUT_CUT_ATOM_PINS_WITH_INCOMPLETE_IO_ASSIGNMENTS", 15714, 'W', false, 0, -1,
     "Some pins have incomplete I/O assignments. Refer to the I/O Assignment Warnings report for details"},
    {"WCUT_CUT_HSSI_CONFLICTING_PARAMETER_ASSIGNMENT", 18814, 'W', false, 4, 1,
     "Parameter assignment \"%2!s!\" is found with multiple values on \"%1!s!\". Using value \"%4!s!\" and "
     "ignoring \"%3!s!\"."},
    {"WCUT_CUT_INVALID_OPERATING_CONDITION_INFO", 13194, 'W', false, 2, -1,
     " Invalid value for %1!s!. Valid values: %2!s!."},
    {"WCUT_CUT_SPLIT_DIFF_BUFFER_INTO_SIGNAL_SPLITTER", 21166, 'W', false, 2, -1,
     "Pins \"%1!s!\" and \"%2!s!\" have pseudo differential I/O standard, but are fed by a differential "
     "buffer. The Fitter automatically splits this differential buffer into a pseudo-differential atom "
     "driving 2 single-ended output buffers, which in turn drive the pseudo-differential output pins."},
    {"ECUT_CARRY_CHAIN_LOOP_DETECTED", 20448, 'E', false, 1, -1,
     "Atom \"%1!s!\" is part of a carry chain that forms a loop. Please disconnect and reconnect the carry "
     "out of one of the atoms in the chain."},
    {"ECUT_CUT_BAD_VIRTUAL_IO_DEST", 15729, 'E', false, 0, -1,
     "Virtual pins cannot be assigned to ports requiring real pins"},
    {"ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES", 21056, 'E', false, 1, -1, "RAM name \"%1!s!\""},
    {"ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_2ND_HDR", 21055, 'E', false, 1, -1,
     "Following RAMs have the same logical RAM name \"%1!s!\":"},
    {"ECUT_CUT_DUPLICATE_LOGICAL_RAM_NAMES_HDR", 21054, 'E', false, 0, -1,
     "Two or more logical RAMs use the same name"},
    {"ECUT_CUT_LEGALITY_MAY_HAVE_FAILED_BECAUSE_OF_MIGRATION", 21155, 'E', false, 0, -1,
     "Device migration enabled -- compilation may have failed due to additional constraints when migrating"},
    {"ICUT_CUT_NUMBER_VIRTUAL_IO", 15717, 'I', false, 1, -1,
     "Design contains %1!d! virtual pins; timing numbers associated with paths containing virtual pins are "
     "estimates"},
    {"ICUT_CUT_TM_BIDIRS", 21060, 'I', false, 1, -1, "Implemented %1!d! bidirectional pins"},
    {"ICUT_CUT_TM_BLACKBOX", 21071, 'I', false, 1, -1, "Implemented %1!d! partitions"},
    {"ICUT_CUT_TM_DSP_ELEM", 21062, 'I', false, 1, -1, "Implemented %1!d! DSP elements"},
    {"ICUT_CUT_TM_IPINS", 21058, 'I', false, 1, -1, "Implemented %1!d! input pins"},
    {"ICUT_CUT_TM_LCELLS", 21061, 'I', false, 1, -1, "Implemented %1!d! logic cells"},
    {"ICUT_CUT_TM_OPINS", 21059, 'I', false, 1, -1, "Implemented %1!d! output pins"},
    {"ICUT_CUT_TM_PLLS", 21065, 'I', false, 1, -1, "Implemented %1!d! PLLs"},
    {"ICUT_CUT_TM_RAMS", 21064, 'I', false, 1, -1, "Implemented %1!d! RAM segments"},
    {"ICUT_CUT_TM_SUMMARY", 21057, 'I', false, 1, -1,
     "Implemented %1!d! device resources after synthesis - the final resource count might be different"},
    {"ICUT_CUT_TM_TRIS", 21067, 'I', false, 1, -1, "Implemented %1!d! tri-state elements"},
    {"ICUT_CUT_USING_VIRTUAL_IO_AUTO_CLOCK_SEARCH", 15726, 'I', false, 1, -1,
     "Virtual pin clock not found for %1!d! virtual pins -- used Auto clock"},
    {"ICUT_CUT_VIRTUAL_INPUT", 15718, 'I', false, 1, -1, "Pin \"%1!s!\" is virtual input pin"},
    {"ICUT_CUT_VIRTUAL_OUTPUT", 15719, 'I', false, 1, -1, "Pin \"%1!s!\" is virtual output pin"},
    {"WCUT_CUT_ATOM_BIDIR", 15721, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment made to bidirectional pin \"%1!s!\""},
    {"WCUT_CUT_ATOM_NOT_PIN", 15720, 'W', false, 1, -1, "Ignored Virtual Pin assignment to node \"%1!s!\""},
    {"WCUT_CUT_AUTO_CLK_NOT_FOUND", 15723, 'W', false, 1, -1,
     "Can't find auto-select clock for virtual pin \"%1!s!\" -- setting clock to GND"},
    {"WCUT_CUT_AUTO_CLK_WARNINGS", 15731, 'W', false, 0, -1,
     "Auto-select clock not found for some virtual pins"},
    {"WCUT_CUT_IGNORE_DIFF_VIRTUAL_IO", 15745, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment on differential I/O pin \"%1!s!\". "},
    {"WCUT_CUT_IGNORE_NO_FANIN_OLK_OUTPUT", 15732, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment on Orlisk output pin \"%1!s!\""},
    {"WCUT_CUT_IGNORE_NO_MATCH_VIRTUAL_IO", 15751, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment to \"%1!s!\"."},
    {"WCUT_CUT_IGNORE_OE_VIRTUAL_IO", 15728, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment on output enabled pin \"%1!s!\""},
    {"WCUT_CUT_IGNORE_REG_VIRTUAL_IO", 15727, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment on registered pin \"%1!s!\""},
    {"WCUT_CUT_IGNORE_TERM_CONTROL_VIRTUAL_IO", 15750, 'W', false, 1, -1,
     "Ignored Virtual Pin assignment on Termination Control pin \"%1!s!\". "},
    {"WCUT_CUT_IGNORE_WARNINGS", 15752, 'W', false, 1, -1,
     "Ignored %1!d! Virtual Pin logic option assignments"},
    {"WCUT_CUT_UNNECESSARY_INPUT_PIN", 15610, 'W', true, 1, -1, "No output dependent on input pin \"%1!s!\""},
    {"WCUT_CUT_UNNECESSARY_INPUT_PIN_HDR", 21074, 'W', false, 1, -1,
     "Design contains %1!d! input pin(s) that do not drive logic"},
    {"WCUT_CUT_USER_CLK_NOT_FOUND", 15722, 'W', false, 2, -1,
     "Virtual pin clock \"%1!s!\" for virtual pin \"%2!s!\" does not exist in the design -- auto-selecting "
     "clock"},
    {"WCUT_CUT_USER_CLK_WARNINGS", 15730, 'W', false, 0, -1,
     "Specified clocks for some virtual pins do not exist"},
    {"WCUT_CUT_VIRTUAL_CLK_PIN_MADE_VIRTUAL", 15725, 'W', false, 1, 1,
     "clock port is fed by virtual pin \"%1!s!\"; timing analysis treats input to the clock port as a ripple "
     "clock"},
    {"WCUT_CUT_VIRTUAL_PIN_FAMILIES", 15724, 'W', false, 0, -1,
     "Ignoring Virtual Pin assignment(s) -- current device does not support Virtual Pin assignment"},
    {"ECUT_CRC_INVALID_OSCILLATOR_DIVIDER_VALUE", 21094, 'E', false, 2, -1,
     "Illegal ERROR_CHECK_FREQUENCY_DIVISOR value (%1!d!) detected in Korvan Settings File. The valid "
     "setting for the current device is a power of two in the range of %2!d! to 256."},
    {"ECUT_CUT_UNATTACHED_ERROR_ASGN", 15707, 'E', false, 0, -1,
     "Ignored locations or region assignments to the following nodes"},
    {"ECUT_CUT_UNATTACHED_ERROR_ASGN_SUB", 15708, 'E', false, 1, -1,
     "Node \"%1!s!\" is assigned to location or region, but does not exist in design"},
    {"ECUT_CUT_UNATTACHED_ERROR_ASGN_SUB_EMPTY_REGION", 22932, 'E', false, 1, -1,
     "Node \"%1!s!\" is assigned to an empty location or region. Such assignments are ignored."},
    {"ICUT_CUT_INPUT_PORT_SIGNAL_SOURCE", 15024, 'I', false, 3, -1,
     "Input port %1!s! of node \"%2!s!\" is %3!s!"},
    {"ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_GND", 15821, 'I', false, 1, -1,
     "Selected device migration path implemented %1!d! pin(s) as GND"},
    {"ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_NC", 15820, 'I', false, 1, -1,
     "Selected device migration path implemented %1!d! pin(s) as NC"},
    {"ICUT_CUT_MIGRATION_PIN_IMPLEMENTED_AS_TRISTATED_INPUT", 15819, 'I', false, 1, -1,
     "Selected device migration path implemented %1!d! pin(s) as tristated input(s)"},
    {"ICUT_CUT_MIGRATION_PIN_NAME_SUB", 15818, 'I', false, 1, -1, "Pin \"%1!s!\""},
    {"WCUT_CUT_SAFE_SET_FOUND_OLD_DATA", 21819, 'W', false, 1, 1,
     "Found outdated setting on the node \"%1!s!\". If you are using Partial Reconfiguration, Norvane "
     "recommends recompiling the static region."},
    {"WCUT_CUT_UNATTACHED_ASGN", 15705, 'W', false, 0, -1,
     "Ignored locations or region assignments to the following nodes"},
    {"WCUT_CUT_UNATTACHED_ASGN_SUB", 15706, 'W', false, 1, -1,
     "Node \"%1!s!\" is assigned to location or region, but does not exist in design"},
    {"WCUT_CUT_UNATTACHED_ASGN_SUB_EMPTY_REGION", 22931, 'W', false, 1, -1,
     "Node \"%1!s!\" is assigned to empty location or region. Such assignments are ignored."},
    {"WCUT_CUT_UNATTACHED_IO_STANDARD_ASGN", 15709, 'W', false, 0, -1,
     "Ignored I/O standard assignments to the following nodes"},
    {"WCUT_CUT_UNATTACHED_IO_STANDARD_ASGN_SUB", 15710, 'W', false, 1, -1,
     "Ignored I/O standard assignment to node \"%1!s!\""},
    {"ECUT_COMPARE_ATOMS_PARAM_ERROR", 21084, 'E', false, 1, 0,
     "Parameter \"%1!s!\" must have the same value"},
    {"ECUT_COMPARE_ATOMS_PORT_CONSISTENT_SOURCE_ERROR", 21088, 'E', false, 1, 0,
     "Input port \"%1!s!\" must be driven by a consistent source"},
    {"ECUT_COMPARE_ATOMS_PORT_KIC_SOURCE_ERROR", 21089, 'E', false, 1, -1,
     "\"%1!s!\" must be driven by the same source.  Connections across partition boundaries need to be "
     "sourced by the same port to guarantee that the source remains the same over subsequent incremental "
     "compilations."},
    {"ECUT_COMPARE_ATOMS_PORT_SAME_SOURCE_ERROR", 21087, 'E', false, 1, 0,
     "Input port \"%1!s!\" must be driven by the same source"},
    {"ECUT_COMPARE_KIC_BOUNDRY_PARTITION_ERROR", 21092, 'E', false, 0, 0,
     "Instantiation blocks of the following are not equivalent due to inconsistent partition assignments"},
    {"ICUT_COMPARE_ATOMS_PARAM_INFO", 21086, 'I', false, 2, 0, "Atom \"%1!s!\" has a value of \"%2!s!\""},
    {"ICUT_COMPARE_ATOMS_PORT_SOURCE_INFO", 21090, 'I', false, 2, 0,
     "Atom \"%1!s!\" is driven by source \"%2!s!\""},
    {"ICUT_COMPARE_KIC_BOUNDRY_PARTITION_INFO", 21093, 'I', false, 2, 0, "\"%1!s!\" in partition \"%2!s!\""},
    {"ECUT_ARITHMETIC_ATOM_EXCEEDS_UNIQUE_INPUT_PAIR", 19805, 'E', false, 3, -1,
     "The arithmetic atoms %1!s! and %2!s! in a carry chain have %3!d! shared unique input signals, "
     "exceeding the maximum allowed number of 6."},
    {"ECUT_ARITHMETIC_ATOM_EXCEEDS_UNIQUE_INPUT_SINGLE", 19804, 'E', false, 2, -1,
     "The arithmetic atom %1!s! has %2!d! unique input signals, exceeding the maximum allowed number of 4."},
    {"ECUT_CARRY_CHAIN_ILLEGAL_INVERT", 22408, 'E', false, 2, -1,
     "Atom '%1!s!' (atom id: %2!d!): is part of a carry chain and has an invert on the carry in, this is an "
     "invalid connection"},
    {"ECUT_LCELL_COMB_ILLEGAL_ARITH_LUTMASK", 20189, 'E', false, 3, -1,
     "Atom '%1!s!' (atom id: %2!d!): has an illegal arithmetic lutmask. The lutmask should be of form %3!s!"},
    {"ECUT_LM_PROPAGATE_CHAIN_INVERT_MISMATCH", 22313, 'E', false, 2, -1,
     "Logic module atom \"%1!s!\" in position \"%2!d!\" of the propagate carry chain has an invalid "
     "propagate invert property."},
    {"ECUT_LM_PROPAGATE_CHAIN_TIE_OFF_MISMATCH", 20460, 'E', false, 2, -1,
     "Logic module atom \"%1!s!\" in position \"%2!d!\" of the propagate carry chain has an invalid "
     "propagate tie off property."},
    {"ECUT_LUTMASK_DEPENDING_ON_UNCONNECTED_ITERMS", 19796, 'E', false, 4, -1,
     "Node '%1!s!' output port '%2!s!' depends on inputs '%3!s!', but has '%4!s!' connected"},
    {"WCUT_CUT_LUTRAM_CHANGING_MIXED_PORT_FEED_THROUGH_MODE_SETTING", 21206, 'W', false, 4, 1,
     "The setting of parameter \"%1!s!\" on MLAB %2!s! is being changed from \"%3!s!\" to \"%4!s!\". This "
     "might change the behavior of the MLAB."},
};

}  // namespace cut_msg_test
