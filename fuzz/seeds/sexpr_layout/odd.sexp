; comment
(doc (p "unknown " (blink "word")) (math "x^2") (table (tr (td "1"))))