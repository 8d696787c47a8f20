#!/usr/bin/perl
# Writes a city-shaped MaxMind DB of about SIZE_MB for the lookup benchmark:
#   make-large-mmdb.pl OUT.mmdb SIZE_MB
# Every /24 from 1.0.0.0 up gets a record of its own (names, subdivisions, postal code,
# coordinates), so the data section grows with the count, as in a real city database.
use strict;
use warnings;
use MaxMind::DB::Writer::Tree;

my ($out, $size_mb) = @ARGV;
die "usage: make-large-mmdb.pl OUT.mmdb SIZE_MB\n" unless $out && $size_mb;
my %types = (
    continent => 'map', country => 'map', city => 'map', postal => 'map', location => 'map',
    subdivisions => ['array', 'map'], names => 'map', en => 'utf8_string', de => 'utf8_string',
    fr => 'utf8_string', ja => 'utf8_string', code => 'utf8_string', iso_code => 'utf8_string',
    geoname_id => 'uint32', latitude => 'double', longitude => 'double', accuracy_radius => 'uint16',
    time_zone => 'utf8_string',
);
my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version => 6, record_size => 28, database_type => 'Brindlex-Bench-City', languages => ['en'],
    description => { en => 'Brindlex benchmark database' }, alias_ipv6_to_ipv4 => 1,
    map_key_type_callback => sub { $types{ $_[0] } },
);
# About 235 bytes a record, data and tree together.
my $count = int($size_mb * 1024 * 1024 / 235);
for my $i (0 .. $count - 1) {
    my $n = (1 << 24) + $i * 256;
    my $network = join('.', ($n >> 24) & 255, ($n >> 16) & 255, ($n >> 8) & 255, 0) . '/24';
    my $city = "City $i";
    $tree->insert_network($network, {
        continent => { code => 'EU', geoname_id => 6255148, names => { en => 'Europe', de => 'Europa' } },
        country => { iso_code => 'DE', geoname_id => 2921044 + ($i % 50), names => { en => "Country $i", de => "Land $i" } },
        subdivisions => [ { iso_code => 'HE', geoname_id => 2905330 + $i, names => { en => "Region $i", de => "Region $i", fr => "Région $i" } } ],
        city => { geoname_id => 2925533 + $i, names => { en => $city, de => "Stadt $i", fr => "Ville $i", ja => "都市 $i" } },
        postal => { code => sprintf('%05d', $i % 100000) },
        location => { latitude => -60 + ($i % 12000) / 100, longitude => -170 + ($i % 34000) / 100,
                      accuracy_radius => 10 + $i % 500, time_zone => 'Europe/Berlin' },
    });
}
open my $fh, '>:raw', $out or die "cannot write $out: $!\n";
$tree->write_tree($fh);
close $fh or die "cannot close $out: $!\n";
