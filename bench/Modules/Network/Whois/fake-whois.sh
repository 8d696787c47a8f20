#!/bin/sh
# A registry's answer after a short think: the name (the last argument) is registered unless it
# starts with "free". Both sides of the comparison run this same program.
for last; do :; done
sleep 0.05
case "$last" in
  free*) echo "No match for \"$last\"." ;;
  *) printf 'Domain Name: %s\nRegistrar: Example Registrar\nStatus: active\n' "$last" ;;
esac
