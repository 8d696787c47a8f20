#!/bin/sh
grep -o -P '\d+' "$1" | wc -l
