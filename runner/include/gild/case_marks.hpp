#pragma once
// Marks that a case or a group carries beside its name:
//
//   GILD_TEST(writes_config, gild::serial) { ... }
//   GILD_TEST(reads_cache, "reads the cache", gild::resources("cache-dir"), gild::tags("slow")) { ... }
//   GILD_GROUP("database", gild::resources("db")) { ... }
//
// gild::serial: the case never runs beside any other case. gild::isolated:
// the case runs in a process of its own, as GILD_ISOLATION=process would run
// it, while the rest run as the run says; a crash, an exit or a hang there
// fails that case alone. gild::resources:
// two cases that hold one of the names never run at once; the others go on
// beside them. gild::tags: texts that GILD_TAGS selects by ("[slow]",
// "~[slow]") and that the json listing shows. A group's marks hold for every
// case inside it, added to the case's own. The same marks go on a row of a
// table (gild/case.hpp: Case::serial(), isolated(), holding(), tagged()).

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "gild/case.hpp"

namespace gild {

struct SerialMark {};
inline constexpr SerialMark serial{};

struct IsolatedMark {};
inline constexpr IsolatedMark isolated{};

template <std::size_t N>
struct TagsMark {
  std::array<std::string_view, N> names;
};

template <std::size_t N>
struct ResourcesMark {
  std::array<std::string_view, N> names;
};

template <class... Names>
constexpr TagsMark<sizeof...(Names)> tags(const Names&... names) {
  static_assert((std::is_convertible_v<const Names&, std::string_view> && ...), "gild::tags takes texts");
  return {{std::string_view(names)...}};
}

template <class... Names>
constexpr ResourcesMark<sizeof...(Names)> resources(const Names&... names) {
  static_assert((std::is_convertible_v<const Names&, std::string_view> && ...),
                "gild::resources takes texts");
  return {{std::string_view(names)...}};
}

namespace detail {

// Every mark of one case or group, with room for exactly its texts. Made when
// the program is built, at namespace scope, so that the entry's spans can
// point into it.
template <std::size_t TagCount, std::size_t ResourceCount>
struct Marks {
  static constexpr std::size_t tag_count = TagCount;
  static constexpr std::size_t resource_count = ResourceCount;
  bool serial = false;
  bool isolated = false;
  std::array<std::string_view, TagCount> tags{};
  std::array<std::string_view, ResourceCount> resources{};
};

template <class Mark>
inline constexpr std::size_t tags_in = 0;
template <std::size_t N>
inline constexpr std::size_t tags_in<TagsMark<N>> = N;

template <class Mark>
inline constexpr std::size_t resources_in = 0;
template <std::size_t N>
inline constexpr std::size_t resources_in<ResourcesMark<N>> = N;

template <class Argument>
inline constexpr bool is_mark =
    std::is_same_v<Argument, SerialMark> || std::is_same_v<Argument, IsolatedMark> || tags_in<Argument> > 0 ||
    resources_in<Argument> > 0 || std::is_same_v<Argument, TagsMark<0>> ||
    std::is_same_v<Argument, ResourcesMark<0>>;

template <class Argument>
inline constexpr bool is_text =
    std::is_array_v<Argument>&& std::is_same_v<std::remove_cv_t<std::remove_extent_t<Argument>>, char>;

template <class Into>
constexpr void add_mark(Into&, std::size_t&, std::size_t&, const SerialMark&) {}

template <class Into>
constexpr void add_mark(Into&, std::size_t&, std::size_t&, const IsolatedMark&) {}

template <class Into, std::size_t N>
constexpr void add_mark(Into& into, std::size_t& tag, std::size_t&, const TagsMark<N>& mark) {
  for (std::string_view name : mark.names) into.tags[tag++] = name;
}

template <class Into, std::size_t N>
constexpr void add_mark(Into& into, std::size_t&, std::size_t& resource, const ResourcesMark<N>& mark) {
  for (std::string_view name : mark.names) into.resources[resource++] = name;
}

// A display text among the arguments is the case's name, not a mark.
template <class Into, std::size_t N>
constexpr void add_mark(Into&, std::size_t&, std::size_t&, const char (&)[N]) {}

// The marks of `outer` (the enclosing group's) with those among `arguments`;
// texts among them are skipped.
template <std::size_t T, std::size_t R, class... Arguments>
constexpr auto merge_marks(const Marks<T, R>& outer, const Arguments&... arguments) {
  static_assert(((is_mark<Arguments> || is_text<Arguments>)&&...),
                "gild: after the case's name come a display text and marks (gild::serial, "
                "gild::isolated, gild::resources(...), gild::tags(...)), nothing else");
  Marks<T + (tags_in<Arguments> + ... + 0), R + (resources_in<Arguments> + ... + 0)> merged;
  merged.serial = outer.serial || (std::is_same_v<Arguments, SerialMark> || ...);
  merged.isolated = outer.isolated || (std::is_same_v<Arguments, IsolatedMark> || ...);
  std::size_t tag = 0;
  std::size_t resource = 0;
  for (std::string_view name : outer.tags) merged.tags[tag++] = name;
  for (std::string_view name : outer.resources) merged.resources[resource++] = name;
  (add_mark(merged, tag, resource, arguments), ...);
  return merged;
}

// The case with `marks`, which must outlive it (a namespace-scope constant).
template <std::size_t T, std::size_t R>
constexpr Case with_marks(Case marked, const Marks<T, R>& marks) {
  marked.entry.serial = marks.serial;
  marked.entry.isolated = marks.isolated;
  marked.entry.tags = std::span<const std::string_view>(marks.tags.data(), T);
  marked.entry.resources = std::span<const std::string_view>(marks.resources.data(), R);
  return marked;
}

// The display text among a macro's arguments, else the identifier's spelling.
template <std::size_t M>
constexpr const char (&display_text(const char (&identifier)[M]))[M] {
  return identifier;
}
template <std::size_t M, std::size_t N, class... Rest>
constexpr const char (&display_text(const char (&)[M], const char (&text)[N], const Rest&...))[N] {
  return text;
}
template <std::size_t M, class First, class... Rest>
constexpr const char (&display_text(const char (&identifier)[M], const First&, const Rest&...))[M] {
  static_assert((!is_text<Rest> && ...), "gild: a display text belongs right after the case's name");
  return identifier;
}

}  // namespace detail
}  // namespace gild
