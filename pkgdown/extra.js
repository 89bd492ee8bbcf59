// Renders the TeX of the help pages and articles, \( ... \) inline,
// \[ ... \] and $$ ... $$ (pkgdown's form of \deqn) displayed, with the
// copy of KaTeX in the site's katex/ folder (tools/site.R puts R's own copy
// there), so that equations need no network.
(function () {
  var here = document.currentScript && document.currentScript.src;
  if (!here) return;
  var base = here.substring(0, here.lastIndexOf("/") + 1) + "katex/";
  var macros = { "\\R": "\\textsf{R}", "\\mbox": "\\text", "\\code": "\\texttt" };
  var skip = { SCRIPT: 1, STYLE: 1, PRE: 1, CODE: 1, TEXTAREA: 1, NOSCRIPT: 1 };
  var delimiters = /\\\(([\s\S]+?)\\\)|\\\[([\s\S]+?)\\\]|\$\$([\s\S]+?)\$\$/g;

  function renderNode(node) {
    var text = node.nodeValue, last = 0, m, frag = document.createDocumentFragment();
    delimiters.lastIndex = 0;
    while ((m = delimiters.exec(text)) !== null) {
      if (m.index > last) frag.appendChild(document.createTextNode(text.slice(last, m.index)));
      var tex = m[1] !== undefined ? m[1] : m[2] !== undefined ? m[2] : m[3];
      var display = m[1] === undefined;
      var span = document.createElement("span");
      katex.render(tex, span,
                   { displayMode: display, throwOnError: false, macros: macros });
      frag.appendChild(span);
      last = delimiters.lastIndex;
    }
    if (last === 0) return;
    if (last < text.length) frag.appendChild(document.createTextNode(text.slice(last)));
    node.parentNode.replaceChild(frag, node);
  }

  function render() {
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
      acceptNode: function (n) {
        for (var p = n.parentNode; p && p !== document.body; p = p.parentNode) {
          if (skip[p.nodeName] || (p.classList && p.classList.contains("katex"))) {
            return NodeFilter.FILTER_REJECT;
          }
        }
        return /\\[(\[]|\$\$/.test(n.nodeValue) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
      }
    });
    var nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    nodes.forEach(renderNode);
    document.documentElement.setAttribute("data-math-rendered", "true");
  }

  var css = document.createElement("link");
  css.rel = "stylesheet";
  css.href = base + "katex.css";
  document.head.appendChild(css);
  var js = document.createElement("script");
  js.src = base + "katex.js";
  js.onload = function () {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", render);
    else render();
  };
  document.head.appendChild(js);
})();
