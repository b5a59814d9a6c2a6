(doc :title "Seed" (section (h "Head") (p "plain " (em "stressed") " " (a :href "https://example.org" "link")) (ul (li "one") (li "two")) (quote "q") (code ":label")))
