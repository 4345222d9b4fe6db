# Exports the six novels of Jane Austen (public domain, R package janeaustenr)
# as one case per chapter: BOOK, CHAPTER, YEAR, TEXT. Paragraphs are joined
# with spaces inside and separated by "\n" (written as the two characters \n).
# Run once: Rscript export-austen.R > austen.tsv
library(janeaustenr)
years <- c("Sense & Sensibility" = 1811, "Pride & Prejudice" = 1813,
           "Mansfield Park" = 1814, "Emma" = 1815,
           "Northanger Abbey" = 1818, "Persuasion" = 1818)
books <- austen_books()
cat("BOOK\tCHAPTER\tYEAR\tTEXT\n")
for (b in names(years)) {
  lines <- books$text[books$book == b]
  heading <- grepl("^chapter [0-9ivxlc]+\\.?$", lines, ignore.case = TRUE)
  chapter <- cumsum(heading)
  for (ch in seq_len(max(chapter))) {
    body <- lines[chapter == ch & !heading]
    # paragraphs: runs of non-empty lines
    para <- cumsum(body == "")
    parts <- tapply(body, para, function(x) paste(trimws(x[x != ""]), collapse = " "))
    parts <- parts[parts != ""]
    text <- paste(parts, collapse = "\\n")
    cat(b, "\t", ch, "\t", years[[b]], "\t", gsub("\t", " ", text), "\n", sep = "")
  }
}
