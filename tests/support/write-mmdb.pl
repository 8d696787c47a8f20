#!/usr/bin/perl
# Writes a MaxMind DB file for tests with Debian's MaxMind::DB::Writer.
#   write-mmdb.pl OUT.mmdb < spec.json
# spec: {"database_type": "...", "record_size": 28,
#        "networks": [{"network": "8.8.8.0/24", "data": {...}}, ...]}
# Value types follow the JSON: objects are maps, arrays arrays, strings UTF-8 strings, whole
# numbers uint32, "latitude"/"longitude" and other fractional numbers doubles, true/false
# booleans. A key keeps the type of its first value.
use strict;
use warnings;
use B;
use JSON::PP;
use MaxMind::DB::Writer::Tree;

my $out = shift or die "usage: write-mmdb.pl OUT.mmdb < spec.json\n";
local $/;
my $spec = JSON::PP->new->decode(<STDIN>);

my %types;
sub type_of {
    my ($key, $value) = @_;
    if (ref $value eq 'HASH') { walk($value); return 'map'; }
    if (ref $value eq 'ARRAY') {
        my $inner = @$value ? type_of($key . '[]', $value->[0]) : 'utf8_string';
        walk_list($value);
        return ['array', $inner];
    }
    if (JSON::PP::is_bool($value)) { return 'boolean'; }
    my $flags = B::svref_2object(\$value)->FLAGS;
    return 'utf8_string' if $flags & B::SVp_POK;
    return 'double' if $key =~ /^(latitude|longitude)$/ || ($flags & B::SVp_NOK);
    return 'uint32';
}
sub walk {
    my ($map) = @_;
    for my $key (sort keys %$map) {
        my $type = type_of($key, $map->{$key});
        $types{$key} //= $type;
    }
}
sub walk_list { my ($list) = @_; for my $item (@$list) { walk($item) if ref $item eq 'HASH'; } }
walk($_->{data}) for @{ $spec->{networks} };

my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version            => 6,
    record_size           => $spec->{record_size} // 28,
    database_type         => $spec->{database_type} // 'Brindlex-Test',
    languages             => ['en'],
    description           => { en => 'Brindlex test database' },
    alias_ipv6_to_ipv4    => 1,
    map_key_type_callback => sub { $types{ $_[0] } // 'utf8_string' },
);
for my $entry (@{ $spec->{networks} }) {
    $tree->insert_network($entry->{network}, $entry->{data});
}
open my $fh, '>:raw', $out or die "cannot write $out: $!\n";
$tree->write_tree($fh);
close $fh or die "cannot close $out: $!\n";
