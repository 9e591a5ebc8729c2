% VORD: the WFDB library for MATLAB and Octave
% Version 0.1.0
%
% All functions share one WFDB library instance: a record opened by one is
% read by another. Signal and annotator numbers are the library's (from 0).
%
% Signal input
%   VORD_isigopen     - Open the input signals of a record; describe them.
%   VORD_getvec       - Read sample vectors (one value per signal) into a matrix.
%   VORD_getframe     - Read frames (every sample of every signal) into a matrix.
%   VORD_isigsettime  - Move all input signals to a sample number.
%   VORD_isgsettime   - Move one signal group to a sample number.
%   VORD_setgvmode    - Choose low or high resolution for multi-rate records.
%   VORD_sampfreq     - Sampling frequency of a record.
%   VORD_getinfo      - Info strings of a record's header.
%
% Signal output and headers
%   VORD_osigopen     - Open output signals described by a template header.
%   VORD_osigfopen    - Open output signals from a signal description struct.
%   VORD_putvec       - Write sample vectors, one matrix row each.
%   VORD_newheader    - Write the header of the open output signals.
%   VORD_setheader    - Write a header from a signal description struct.
%   VORD_putinfo      - Add info strings to the header being written.
%   VORD_setsampfreq  - Set the sampling frequency of records written.
%   VORD_setbasetime  - Set the base time (and date) of records written.
%
% Annotations
%   VORD_annopen      - Open annotators of a record for reading or writing.
%   VORD_iannclose    - Close an input annotator.
%   VORD_oannclose    - Close an output annotator.
%   VORD_getann       - Read annotations into a struct array.
%   VORD_iannsettime  - Move the input annotators to a time.
%   VORD_putann       - Write annotations from a struct array.
%
% Conversions
%   VORD_aduphys      - ADC units to physical units.
%   VORD_physadu      - Physical units to ADC units.
%   VORD_adumuv       - ADC units to microvolts.
%   VORD_muvadu       - Microvolts to ADC units.
%   VORD_timstr       - Sample number to a time text.
%   VORD_mstimstr     - Sample number to a time text with milliseconds.
%   VORD_strtim       - Time text to a sample number.
%   VORD_datstr       - Julian date to a date text.
%   VORD_strdat       - Date text to a Julian date.
%   VORD_annstr       - Annotation codes to mnemonics.
%   VORD_anndesc      - Annotation codes to descriptions.
%   VORD_strann       - Mnemonics to annotation codes.
%   VORD_ecgstr       - Annotation codes to ECG mnemonics.
%   VORD_strecg       - ECG mnemonics to annotation codes.
%
% Library control and timing settings
%   VORD_wfdbquit     - Close every record and annotator; write what is pending.
%   VORD_wfdbflush    - Write the output buffers out.
%   VORD_wfdbquiet    - Silence the library's messages.
%   VORD_wfdbverbose  - Let the library's messages through again.
%   VORD_wfdberror    - The library's latest message.
%   VORD_getwfdb      - The database path (WFDB path).
%   VORD_wfdbfile     - Where a file of a record is found along the path.
%   VORD_getspf       - Samples per frame of the record open.
%   VORD_getifreq     - Input sampling frequency in use.
%   VORD_setifreq     - Resample input to a frequency.
%   VORD_getcfreq     - Counter frequency.
%   VORD_setcfreq     - Set the counter frequency.
%   VORD_getbasecount - Base counter value.
%   VORD_setbasecount - Set the base counter value.
%   VORD_wfdbgetskew  - Skew of an input signal.
%   VORD_wfdbsetskew  - Set the skew of an output signal.
%   VORD_wfdbgetstart - Byte offset of an input signal's first sample.
%   VORD_wfdbsetstart - Set the byte offset of an output signal's first sample.
