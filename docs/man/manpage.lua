-- Turns a program's docs page into its manual page, so that the two are one text.
--
-- Given (as metadata on the pandoc command line):
--   program   the name of the program, e.g. oskarn
--   section   the manual section, 1 for the programs and tools, 7 for the suite page
--   suite     the name of the suite's own page in section 7 (the docs index)
--   version   the suite's version, for the page footer
--   page-names the docs pages whose manual page has another name than the page, as
--             "page=name,page=name" (the pages of a tool's modes: green=lovenum-green)
--   head-file the per-program header file (docs/man/NAME.md): the sections a docs
--             page does not have, as level-1 headings: SYNOPSIS, FILES, EXIT STATUS,
--             and optionally NAME (to replace the page title), SEE ALSO (names added
--             to the ones found in links) and OMIT (a list of page sections left out)
--
-- The docs page is read as it stands: its title "name: summary" becomes NAME, the text
-- before the first section and every section but "Example" and "Errors" become
-- DESCRIPTION (one subsection each), "Example" (or any title that begins so) becomes
-- EXAMPLES and "Errors" (or "Diagnostics") DIAGNOSTICS. Links to other pages become manual page references, which also make
-- SEE ALSO. Commands in examples lose the build folder prefix "../build/bin/", since
-- installed programs are on the PATH. Table columns get widths from their contents,
-- so that every table fits the 80 columns of a terminal.

local stringify = pandoc.utils.stringify

local meta_program, meta_section, meta_suite
local page_names = {}

-- The manual page reference for a link target "name.md", or nil.
local function page_ref(target)
  local name = target:match("^([%w_%-]+)%.md$") or target:match("^([%w_%-]+)%.md#")
  if not name then return nil end
  if name == "README" then return meta_suite, "7", name end
  return page_names[name] or name, "1", name
end

local function ref_inlines(name, sec)
  return { pandoc.Strong({ pandoc.Str(name) }), pandoc.Str("(" .. sec .. ")") }
end

local seen_refs, refs = {}, {}
local function note_ref(name, sec)
  if name == meta_program then return end
  local key = name .. "(" .. sec .. ")"
  if not seen_refs[key] then
    seen_refs[key] = true
    refs[#refs + 1] = { name, sec }
  end
end

local function strip_build_prefix(s)
  return (s:gsub("%.%./build/bin/", ""))
end

local inline_filter = {
  Link = function(link)
    local name, sec, page = page_ref(link.target)
    if not name then return nil end
    note_ref(name, sec)
    local text = stringify(link.content)
    if text == name or text == page or text == page .. ".md" then return ref_inlines(name, sec) end
    local out = {}
    for _, x in ipairs(link.content) do out[#out + 1] = x end
    out[#out + 1] = pandoc.Space()
    out[#out + 1] = pandoc.Str("(")
    for _, x in ipairs(ref_inlines(name, sec)) do out[#out + 1] = x end
    out[#out + 1] = pandoc.Str(")")
    return out
  end,
  Code = function(code)
    code.text = strip_build_prefix(code.text)
    return code
  end,
}

-- Width of a text in characters (UTF-8 aware).
local function text_width(s)
  local _, n = s:gsub("[^\128-\191]", "")
  return n
end

-- The line of a manual page holds 80 - 2 - 7 = 71 characters beside the indent of a
-- section; tbl puts 3 between columns. A table gets column widths in proportion to
-- what its cells need, the widest columns giving way first.
local TABLE_BUDGET = 66
local function fit_table(tbl)
  local n = #tbl.colspecs
  -- need: the widest cell of a column; least: its longest word, which cannot break.
  local need, least = {}, {}
  for i = 1, n do need[i], least[i] = 1, 1 end
  local function visit_row(row)
    for i, cell in ipairs(row.cells) do
      if i <= n then
        local text = stringify(cell.contents)
        need[i] = math.max(need[i], text_width(text))
        for word in text:gmatch("%S+") do least[i] = math.max(least[i], text_width(word)) end
      end
    end
  end
  for _, row in ipairs(tbl.head.rows) do visit_row(row) end
  for _, body in ipairs(tbl.bodies) do
    for _, row in ipairs(body.body) do visit_row(row) end
  end
  local budget = TABLE_BUDGET - 3 * (n - 1)
  -- Fill like water: every column gets what it needs up to a common level, and never
  -- less than its longest word; the level is the highest that fits the budget.
  local function widths_at(level)
    local w, total = {}, 0
    for i = 1, n do
      w[i] = math.max(least[i], math.min(need[i], level))
      total = total + w[i]
    end
    return w, total
  end
  local level = 0
  while level < budget do
    local _, total = widths_at(level + 1)
    if total > budget then break end
    level = level + 1
  end
  local width = widths_at(level)
  for i = 1, n do
    tbl.colspecs[i] = { tbl.colspecs[i][1], width[i] / 70 }
  end
  -- A page rendered for the terminal is one long page that grows as it is filled;
  -- tbl measures a text block against the end of the page before it grows, and
  -- would warn that the block does not fit. Growing the page by a generous bound
  -- of the table's height first avoids that; the page is cut to its text at the end.
  local lines = 4
  local function count_row(row)
    local most = 1
    for i, cell in ipairs(row.cells) do
      if i <= n then
        local w = text_width(stringify(cell.contents))
        local l = math.ceil(w / math.max(width[i] - 2, 1)) + 1
        if l > most then most = l end
      end
    end
    lines = lines + most
  end
  for _, row in ipairs(tbl.head.rows) do count_row(row) end
  for _, body in ipairs(tbl.bodies) do
    for _, row in ipairs(body.body) do count_row(row) end
  end
  return { pandoc.RawBlock("man", ".if \\n[cR] .pl +" .. (2 * lines) .. "v"), tbl }
end

local block_filter = {
  CodeBlock = function(cb)
    cb.text = strip_build_prefix(cb.text)
    return cb
  end,
  Table = fit_table,
}

local function walk(blocks)
  local doc = pandoc.Pandoc(blocks)
  doc = doc:walk(inline_filter)
  doc = doc:walk(block_filter)
  return doc.blocks
end

-- Splits blocks at headings of the given level: the blocks before the first one, and
-- a list of { title, blocks }.
local function split_sections(blocks, level)
  local lead, sections, current = {}, {}, nil
  for _, b in ipairs(blocks) do
    if b.t == "Header" and b.level == level then
      current = { title = stringify(b.content), blocks = {} }
      sections[#sections + 1] = current
    elseif current then
      current.blocks[#current.blocks + 1] = b
    elseif not (b.t == "Header" and b.level < level) then
      lead[#lead + 1] = b
    end
  end
  return lead, sections
end

local function read_header(path)
  local f = io.open(path, "r")
  if not f then return {} end
  local text = f:read("a")
  f:close()
  -- Pandoc's own markdown, for its definition lists (the entries of FILES).
  local _, sections = split_sections(pandoc.read(text, "markdown").blocks, 1)
  local by_name = {}
  for _, s in ipairs(sections) do by_name[s.title] = s.blocks end
  return by_name
end

local function append(out, blocks)
  for _, b in ipairs(blocks) do out[#out + 1] = b end
end

local function section(out, title, blocks)
  if blocks and #blocks > 0 then
    out[#out + 1] = pandoc.Header(1, { pandoc.Str(title) })
    append(out, blocks)
  end
end

function Pandoc(doc)
  meta_program = stringify(doc.meta.program)
  meta_section = stringify(doc.meta.section)
  meta_suite = stringify(doc.meta.suite)
  for page, name in stringify(doc.meta["page-names"] or ""):gmatch("([^=,]+)=([^=,]+)") do
    page_names[page] = name
  end
  local header = read_header(stringify(doc.meta["head-file"]))

  -- The title "name: summary".
  local title = ""
  for _, b in ipairs(doc.blocks) do
    if b.t == "Header" and b.level == 1 then
      title = stringify(b.content)
      break
    end
  end
  local summary = title:match("^[^:]*:%s*(.*)$") or title

  local omit = {}
  if header["OMIT"] then
    for _, b in ipairs(header["OMIT"]) do
      if b.t == "BulletList" then
        for _, item in ipairs(b.content) do omit[stringify(item)] = true end
      end
    end
  end

  local lead, sections = split_sections(doc.blocks, 2)
  local description, examples, diagnostics = walk(lead), {}, {}
  for _, s in ipairs(sections) do
    if omit[s.title] then
      -- left out of the manual page
    elseif s.title:lower():match("^example") then
      append(examples, walk(s.blocks))
    elseif s.title:lower():match("^error") or s.title:lower():match("^diagnostic") then
      append(diagnostics, walk(s.blocks))
    else
      description[#description + 1] = pandoc.Header(2, { pandoc.Str(s.title) })
      append(description, walk(s.blocks))
    end
  end

  local out = {}
  -- NAME is one line "name \- summary", the form that the manual's index reads.
  if header["NAME"] then
    summary = stringify(header["NAME"]):match("^%S+%s+%-%s+(.*)$") or summary
  end
  local name_line = (meta_program .. " \\- " .. summary:gsub("\\", "\\e")):gsub("^([.'])", "\\&%1")
  section(out, "NAME", { pandoc.RawBlock("man", name_line) })
  section(out, "SYNOPSIS", header["SYNOPSIS"] or meta_section ~= "1" and {} or
    { pandoc.Para({ pandoc.Strong({ pandoc.Str(meta_program) }) }) })
  section(out, "DESCRIPTION", description)
  section(out, "FILES", header["FILES"] and walk(header["FILES"]))
  section(out, "EXIT STATUS", header["EXIT STATUS"] and walk(header["EXIT STATUS"]))
  section(out, "EXAMPLES", examples)
  section(out, "DIAGNOSTICS", diagnostics)

  if header["SEE ALSO"] then walk(header["SEE ALSO"]) end
  if #refs > 0 then
    local line = {}
    for i, r in ipairs(refs) do
      if i > 1 then line[#line + 1] = pandoc.Str(","); line[#line + 1] = pandoc.Space() end
      append(line, ref_inlines(r[1], r[2]))
    end
    section(out, "SEE ALSO", { pandoc.Para(line) })
  end

  doc.meta.title = pandoc.MetaString(meta_program:upper())
  doc.meta.footer = pandoc.MetaString(meta_suite .. " " .. stringify(doc.meta.version))
  doc.meta.header = pandoc.MetaString("Earth rotation suite")
  -- Ragged right: the narrow columns of the tables cannot be filled out to both edges.
  doc.meta.adjusting = pandoc.MetaString("l")
  return pandoc.Pandoc(out, doc.meta)
end
