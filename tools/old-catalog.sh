# A catalog that an earlier ./build.sh run left in build/src/ (it used to start the program
# there), moved into the folder the program now runs from before a rebuild or an
# `rm -rf build` can delete it. Sourced by build.sh; tests/install/old_catalog_test.py runs
# it on folders of its own.

# Whether a name is taken, by a file or by a link (even one that points nowhere).
present() {
    [ -e "$1" ] || [ -L "$1" ]
}

# Moves OLD/NAME to NEW/NAME, which is not there. A link that names its target relative to
# its own folder is made again naming it from the root, resolved now, so that it still
# points there once build/ is gone.
move_catalog_file() {
    local old=$1 new=$2 name=$3 target
    if [ -L "$old/$name" ] && target=$(readlink -- "$old/$name") && [ "${target#/}" = "$target" ]; then
        ln -s -- "$(cd "$old" && realpath -m -- "$target")" "$new/$name"
        rm -- "$old/$name"
    else
        mv -n -- "$old/$name" "$new/$name"
    fi
    if present "$old/$name"; then
        echo "could not move $old/$name to $new/$name" >&2
        return 1
    fi
}

# move_old_catalog OLD NEW (both absolute): when NEW has no base.txt, moves OLD's base.txt
# and base.bak there, each unless NEW has one; when NEW has a base.txt, touches nothing.
# Says what it did, and which catalog the program starts with where there are two.
move_old_catalog() {
    local old=$1 new=$2 name
    if present "$new/base.txt"; then
        for name in base.txt base.bak; do
            if present "$old/$name"; then
                echo "$old/$name, left by an earlier ./build.sh run, is not touched:" \
                     "Brelvo starts with $new/base.txt. Deleting build/ deletes $old/$name."
            fi
        done
        return 0
    fi
    for name in base.txt base.bak; do
        present "$old/$name" || continue
        if present "$new/$name"; then
            echo "$old/$name, left by an earlier ./build.sh run, is not touched:" \
                 "$new/$name is there already. Deleting build/ deletes $old/$name."
        else
            move_catalog_file "$old" "$new" "$name"
            echo "Moved $old/$name, left by an earlier ./build.sh run, to $new/$name."
        fi
    done
}
