(doc :title "A page in S-expressions"
  (section
    (h "A page in S-expressions")
    (p "Each list is an element, which suits pages that " (em "programs") " write.")
    (p "The format is " (strong "read but not written") ": export an edited page as markup or XML.")
    (ul (li "Strings are text.")
        (li "Keywords such as " (code ":label") " are attributes."))
    (quote "What is a list but a tree lying down?")
    (p (a :href "welcome.md" "Back to the welcome page"))))
