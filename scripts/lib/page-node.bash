# shellcheck shell=bash
# Sourced by the scripts that run the page's tools. Picks the Node that the engines field of
# page/package.json accepts: the one on PATH when its version is in range, otherwise the pinned one
# that page_node_ensure puts in .node/ (the registry's node package holds its binary).

page_node_pin=22.23.3
page_node_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
page_node_dir=$page_node_root/.node
page_node_bin=$page_node_dir/node_modules/.bin

page_node_range() {
  sed -n '/"engines"/,/}/ s/^ *"node": *"\([^"]*\)".*/\1/p' "$page_node_root/page/package.json"
}

# x.y.z (missing parts 0, a pre-release tag ignored) as one comparable number.
page_node_key() {
  local IFS=.
  local -a part
  read -r -a part <<<"${1%%-*}"
  echo $((${part[0]:-0} * 1000000 + ${part[1]:-0} * 1000 + ${part[2]:-0}))
}

# Whether version $1 is in range $2: sets of comparators (^x.y.z, >=x.y.z, >, <=, <, =, x.y.z) joined
# by ||, the forms that the engines field uses; any other form is refused rather than guessed.
page_node_in_range() {
  local version set comparator bound key low high ok
  version=$(page_node_key "$1")
  while read -r set; do
    ok=1
    for comparator in $set; do
      bound=${comparator##*[<>=^]}
      if [[ ! $bound =~ ^[0-9]+(\.[0-9]+){0,2}$ ]]; then
        echo "page-node: cannot read the range \"$2\" in page/package.json" >&2
        return 2
      fi
      key=$(page_node_key "$bound")
      case $comparator in
        ^*)
          low=${bound%%.*}
          high=$(((low + 1) * 1000000))
          if ((low == 0)); then high=$(((key / 1000 + 1) * 1000)); fi
          ((version >= key && version < high)) || ok=0
          ;;
        '>='*) ((version >= key)) || ok=0 ;;
        '>'*) ((version > key)) || ok=0 ;;
        '<='*) ((version <= key)) || ok=0 ;;
        '<'*) ((version < key)) || ok=0 ;;
        *) ((version == key)) || ok=0 ;;
      esac
    done
    ((ok)) && return 0
  done <<<"${2//||/$'\n'}"
  return 1
}

# Whether the Node run as $1 is one that the page's tools accept.
page_node_accepts() {
  local version
  version=$("$1" --version 2>/dev/null) || return 1
  page_node_in_range "${version#v}" "$(page_node_range)"
}

# Puts the Node to use first on PATH, or fails saying what is missing.
page_node_use() {
  page_node_accepts node && return 0
  if page_node_accepts "$page_node_bin/node"; then
    export PATH=$page_node_bin:$PATH
    return 0
  fi
  echo "page-node: the page's tools need Node $(page_node_range), and the node on PATH is" \
    "$(node --version 2>/dev/null || echo missing); scripts/setup installs one" >&2
  return 1
}

# Installs Debian's nodejs and npm when there is no node or npm, and the pinned Node into .node/
# when the node found is older than the range; then puts the Node to use first on PATH, naming it
# when it is the project's own.
page_node_ensure() {
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "setup-page: installing Debian's nodejs and npm"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
  fi
  page_node_accepts node && return 0
  local found
  found="$(command -v node) $(node --version)"
  if [[ "$("$page_node_bin/node" --version 2>/dev/null)" != "v$page_node_pin" ]]; then
    echo "setup-page: installing Node $page_node_pin into .node/ (npm's node package)"
    npm install --prefix "$page_node_dir" --save-exact --no-audit --no-fund --loglevel=error \
      "node@$page_node_pin" >/dev/null
  fi
  page_node_use
  echo "setup-page: the page's tools use the project's own Node $page_node_pin in .node/, as $found" \
    "is outside the page's range $(page_node_range)"
}
