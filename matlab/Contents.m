% VORD: the WFDB library for MATLAB and Octave
% Version 0.1.0
%
% All functions share one WFDB library instance: a record opened by one is
% read by another. Signal and annotator numbers are the library's (from 0).
%
% Signal input
%   VORD_isigopen     - Open the input signals of a WFDB record.
%   VORD_getvec       - Read sample vectors of the open input signals.
%   VORD_getframe     - Read frames of the open input signals.
%   VORD_isigsettime  - Position every input signal at a sample number.
%   VORD_isgsettime   - Position the signals of one signal group.
%   VORD_setgvmode    - Select low- or high-resolution sample reading.
%   VORD_sampfreq     - Sampling frequency of a record.
%   VORD_getinfo      - Info strings of a record.
%
% Signal output and headers
%   VORD_osigopen     - Open output signals described by a template record's header.
%   VORD_osigfopen    - Open output signals described by a signal description struct.
%   VORD_putvec       - Write sample vectors to the open output signals.
%   VORD_newheader    - Write the header of a record for the open output signals.
%   VORD_setheader    - Write a record's header from signal descriptions.
%   VORD_putinfo      - Add info strings to the open output header.
%   VORD_setsampfreq  - Set the sampling (frame) frequency of the record.
%   VORD_setbasetime  - Set the base time (and date) of the record.
%
% Annotations
%   VORD_annopen      - Open the annotators of a record for reading or writing.
%   VORD_iannclose    - Close one input annotator.
%   VORD_oannclose    - Close one output annotator, completing its file.
%   VORD_getann       - Read annotations from an input annotator.
%   VORD_iannsettime  - Move the input annotators to a time.
%   VORD_putann       - Write annotations to an output annotator.
%
% Conversions
%   VORD_aduphys      - Convert ADC units to physical units.
%   VORD_physadu      - Convert physical units to ADC units.
%   VORD_adumuv       - Convert ADC units to microvolts.
%   VORD_muvadu       - Convert microvolts to ADC units.
%   VORD_timstr       - Convert a time to text.
%   VORD_mstimstr     - Convert a time to text with milliseconds.
%   VORD_strtim       - Convert a time text to a time in sample intervals.
%   VORD_datstr       - Convert a Julian day number to a date text.
%   VORD_strdat       - Convert a date text to a Julian day number.
%   VORD_annstr       - Mnemonics of annotation codes.
%   VORD_anndesc      - Descriptions of annotation codes.
%   VORD_strann       - Annotation codes of mnemonics.
%   VORD_ecgstr       - Mnemonics of annotation codes (ecgstr table).
%   VORD_strecg       - Annotation codes of mnemonics (ecgstr table).
%
% Library control and timing settings
%   VORD_wfdbquit     - Close every open record and annotator and reset the library.
%   VORD_wfdbflush    - Write out everything the library holds in its output buffers.
%   VORD_wfdbquiet    - Stop the library from printing its messages.
%   VORD_wfdbverbose  - Let the library print its messages again.
%   VORD_wfdberror    - The library's last message.
%   VORD_getwfdb      - The library's database path.
%   VORD_wfdbfile     - Locate a file of a record through the database path.
%   VORD_getspf       - Samples per frame delivered by each getvec read.
%   VORD_getifreq     - Frequency at which the input signals are delivered.
%   VORD_setifreq     - Resample the input signals to another frequency.
%   VORD_getcfreq     - Counter frequency.
%   VORD_setcfreq     - Set the counter frequency.
%   VORD_getbasecount - Counter value at sample 0.
%   VORD_setbasecount - Set the counter value at sample 0.
%   VORD_wfdbgetskew  - Skew of an open input signal, in frames.
%   VORD_wfdbsetskew  - Set the skew that the next header writes for an output signal.
%   VORD_wfdbgetstart - Byte offset of an open input signal's samples in its file.
%   VORD_wfdbsetstart - Set the byte offset that the next header writes for a signal file.
