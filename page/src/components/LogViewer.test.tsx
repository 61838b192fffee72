import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { LogViewer } from './LogViewer';

describe('log viewer', () => {
  it.each([
    ['an empty log has no line', '', []],
    ['a final line break ends the last line', 'one\ntwo\n', ['one', 'two']],
    ['a text without a final line break keeps its last line', 'one\ntwo', ['one', 'two']],
    ['empty lines inside and before the final break stay', 'one\n\ntwo\n\n', ['one', '', 'two', '']],
    ['a lone line break is one empty line', '\n', ['']],
  ])('%s', (_name, text, expected) => {
    render(<LogViewer text={text} />);
    const lines = [...screen.getByRole('list', { name: 'Log' }).children];
    expect(lines.map((line) => line.querySelector('.line-text')?.textContent)).toEqual(expected);
    expect(lines.map((line) => line.querySelector('.line-number')?.textContent)).toEqual(
      expected.map((_line, index) => String(index + 1)),
    );
  });
});
