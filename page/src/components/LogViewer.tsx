// The log text with a line number in front of every line. A final line break ends the last line.
export function LogViewer({ text }: { text: string }) {
  const lines = text === '' ? [] : text.replace(/\n$/, '').split('\n');
  return (
    <ol className="log-viewer" aria-label="Log">
      {lines.map((line, index) => (
        <li key={index}>
          <span className="line-number" aria-hidden="true">
            {index + 1}
          </span>
          <span className="line-text">{line}</span>
        </li>
      ))}
    </ol>
  );
}
