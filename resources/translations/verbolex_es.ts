<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Verbolex</name>
    <message>
        <source>Data</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>Text Processing</source>
        <translation>Procesamiento de texto</translation>
    </message>
    <message>
        <source>Frequencies </source>
        <translation>Frecuencias </translation>
    </message>
    <message>
        <source>Extraction </source>
        <translation>Extracción </translation>
    </message>
    <message>
        <source>Cooccurrences</source>
        <translation>Coocurrencias</translation>
    </message>
    <message>
        <source>Crosstab </source>
        <translation>Tabla cruzada </translation>
    </message>
    <message>
        <source>Keyword-In-Context </source>
        <translation>Palabras clave en contexto </translation>
    </message>
    <message>
        <source>Classification</source>
        <translation>Clasificación</translation>
    </message>
    <message>
        <source>Phrases</source>
        <translation>Frases</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Temas</translation>
    </message>
    <message>
        <source>Named Entities</source>
        <translation>Entidades nombradas</translation>
    </message>
    <message>
        <source>Misspellings &amp;&amp; Unknowns</source>
        <translation>Errores &amp;&amp; desconocidas</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>Preprocesamiento</translation>
    </message>
    <message>
        <source>Substitution</source>
        <translation>Sustitución</translation>
    </message>
    <message>
        <source>Exclusion</source>
        <translation>Exclusión</translation>
    </message>
    <message>
        <source>Categorization</source>
        <translation>Categorización</translation>
    </message>
    <message>
        <source>Postprocessing</source>
        <translation>Posprocesamiento</translation>
    </message>
    <message>
        <source>Included</source>
        <translation>Incluidos</translation>
    </message>
    <message>
        <source>Leftover words</source>
        <translation>Palabras restantes</translation>
    </message>
    <message>
        <source>Comparisons</source>
        <translation>Comparaciones</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>Sugerencias</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Idioma</translation>
    </message>
    <message>
        <source>Explorer</source>
        <translation>Explorador</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>Experto</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modo</translation>
    </message>
    <message>
        <source>Filter Cases...</source>
        <translation>Filtrar casos...</translation>
    </message>
    <message>
        <source>Edit Case Descriptors</source>
        <translation>Editar descriptores de casos</translation>
    </message>
    <message>
        <source>Reportdesk</source>
        <translation>Reportdesk</translation>
    </message>
    <message>
        <source>Current session...</source>
        <translation>Sesión actual...</translation>
    </message>
    <message>
        <source>Saved reports...</source>
        <translation>Informes guardados...</translation>
    </message>
    <message>
        <source>Import Settings...</source>
        <translation>Importar configuración...</translation>
    </message>
    <message>
        <source>Program Settings...</source>
        <translation>Configuración del programa...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Edit Document...</source>
        <translation>Editar documento...</translation>
    </message>
    <message>
        <source>Geocoding...</source>
        <translation>Geocodificación...</translation>
    </message>
    <message>
        <source>Project properties...</source>
        <translation>Propiedades del proyecto...</translation>
    </message>
    <message>
        <source>Choose Variables...</source>
        <translation>Elegir variables...</translation>
    </message>
    <message>
        <source>Switch to Expert Mode</source>
        <translation>Cambiar al modo experto</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Guardar como</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Publicar</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nuevo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Open a categorization model</source>
        <translation>Abrir un modelo de categorización</translation>
    </message>
    <message>
        <source>Save the categorization model</source>
        <translation>Guardar el modelo de categorización</translation>
    </message>
    <message>
        <source>Save the categorization model under another name</source>
        <translation>Guardar el modelo de categorización con otro nombre</translation>
    </message>
    <message>
        <source>Publish the categorization model as a model archive</source>
        <translation>Publicar el modelo de categorización como archivo</translation>
    </message>
    <message>
        <source>Publish categorization model...</source>
        <translation>Publicar modelo de categorización...</translation>
    </message>
    <message>
        <source>Start a new categorization model</source>
        <translation>Crear un nuevo modelo de categorización</translation>
    </message>
    <message>
        <source>Delete the categorization model</source>
        <translation>Eliminar el modelo de categorización</translation>
    </message>
    <message>
        <source>Browse the models folder...</source>
        <translation>Examinar la carpeta de modelos...</translation>
    </message>
    <message>
        <source>Browse the project's folder...</source>
        <translation>Examinar la carpeta del proyecto...</translation>
    </message>
    <message>
        <source>Stemming:</source>
        <translation>Lematización por raíz:</translation>
    </message>
    <message>
        <source>Lemmatization:</source>
        <translation>Lematización:</translation>
    </message>
    <message>
        <source>Case sensitive</source>
        <translation>Distinguir mayúsculas</translation>
    </message>
    <message>
        <source>Speller options:</source>
        <translation>Opciones del corrector:</translation>
    </message>
    <message>
        <source>Ignore words containing numbers</source>
        <translation>Ignorar palabras con números</translation>
    </message>
    <message>
        <source>Ignore words in uppercase</source>
        <translation>Ignorar palabras en mayúsculas</translation>
    </message>
    <message>
        <source>Language Resources:</source>
        <translation>Recursos lingüísticos:</translation>
    </message>
    <message>
        <source>Available:</source>
        <translation>Disponibles:</translation>
    </message>
    <message>
        <source>Active thesaurus:</source>
        <translation>Tesauro activo:</translation>
    </message>
    <message>
        <source>Secondary thesaurus:</source>
        <translation>Tesauro secundario:</translation>
    </message>
    <message>
        <source>Add or Remove Language Resources</source>
        <translation>Agregar o quitar recursos lingüísticos</translation>
    </message>
    <message>
        <source>Current language(s):</source>
        <translation>Idioma(s) actual(es):</translation>
    </message>
    <message>
        <source>Preprocessor:</source>
        <translation>Preprocesador:</translation>
    </message>
    <message>
        <source>Embedded in words:</source>
        <translation>Dentro de las palabras:</translation>
    </message>
    <message>
        <source>Anywhere:</source>
        <translation>En cualquier lugar:</translation>
    </message>
    <message>
        <source>Accept &amp;numeric characters</source>
        <translation>Aceptar caracteres &amp;numéricos</translation>
    </message>
    <message>
        <source>Don't process text within &amp;braces</source>
        <translation>No procesar el texto entre &amp;llaves</translation>
    </message>
    <message>
        <source>Process &amp;only text within brackets</source>
        <translation>Procesar &amp;solo el texto entre corchetes</translation>
    </message>
    <message>
        <source>Don't process text within brackets</source>
        <translation>No procesar el texto entre corchetes</translation>
    </message>
    <message>
        <source>Convert Emojis to text</source>
        <translation>Convertir emojis en texto</translation>
    </message>
    <message>
        <source>Ignore duplicate:</source>
        <translation>Ignorar duplicados:</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documentos</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Párrafos</translation>
    </message>
    <message>
        <source>Analyze the first</source>
        <translation>Analizar las primeras</translation>
    </message>
    <message>
        <source>words.</source>
        <translation>palabras.</translation>
    </message>
    <message>
        <source>Up to the end of the paragraph</source>
        <translation>Hasta el final del párrafo</translation>
    </message>
    <message>
        <source>Ignore URLs (http, https and ftp)</source>
        <translation>Ignorar las URL (http, https y ftp)</translation>
    </message>
    <message>
        <source>Ignore speaker designations in transcripts</source>
        <translation>Ignorar los nombres de los hablantes en las transcripciones</translation>
    </message>
    <message>
        <source>Random &amp;sample: </source>
        <translation>&amp;Muestra aleatoria: </translation>
    </message>
    <message>
        <source>percent</source>
        <translation>por ciento</translation>
    </message>
    <message>
        <source>Weighting variable:</source>
        <translation>Variable de ponderación:</translation>
    </message>
    <message>
        <source>Include cases with missing values</source>
        <translation>Incluir casos con valores perdidos</translation>
    </message>
    <message>
        <source>Filter on words/phrases</source>
        <translation>Filtrar por palabras/frases</translation>
    </message>
    <message>
        <source>Keep a maximum of</source>
        <translation>Conservar un máximo de</translation>
    </message>
    <message>
        <source>Add words with:</source>
        <translation>Agregar palabras con:</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>frecuencia</translation>
    </message>
    <message>
        <source>case occurrence higher or equal to:</source>
        <translation>ocurrencia en casos mayor o igual a:</translation>
    </message>
    <message>
        <source>Remove any items with:</source>
        <translation>Quitar los elementos con:</translation>
    </message>
    <message>
        <source>case occurrence less than:</source>
        <translation>ocurrencia en casos menor que:</translation>
    </message>
    <message>
        <source>Remove any items occuring in more than </source>
        <translation>Quitar los elementos presentes en más del </translation>
    </message>
    <message>
        <source>percent of cases</source>
        <translation>por ciento de los casos</translation>
    </message>
    <message>
        <source>Leave categories equal to zero</source>
        <translation>Mantener las categorías iguales a cero</translation>
    </message>
    <message>
        <source>Automatically perform spell correction</source>
        <translation>Corregir la ortografía automáticamente</translation>
    </message>
    <message>
        <source>Keep active automatic spelling correction</source>
        <translation>Mantener activa la corrección automática</translation>
    </message>
    <message>
        <source>Categories only</source>
        <translation>Solo categorías</translation>
    </message>
    <message>
        <source>Use full path as category name</source>
        <translation>Ruta completa como nombre de categoría</translation>
    </message>
    <message>
        <source>Include:</source>
        <translation>Incluir:</translation>
    </message>
    <message>
        <source>Up to level</source>
        <translation>Hasta el nivel</translation>
    </message>
    <message>
        <source>As shown</source>
        <translation>Como se muestra</translation>
    </message>
    <message>
        <source>Show warnings</source>
        <translation>Mostrar advertencias</translation>
    </message>
    <message>
        <source>Allow overlaps</source>
        <translation>Permitir solapamientos</translation>
    </message>
    <message>
        <source>View definition</source>
        <translation>Ver definición</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Seleccionar elementos</translation>
    </message>
    <message>
        <source>&amp;Drag &amp;&amp; drop editing</source>
        <translation>Edición por &amp;arrastrar y soltar</translation>
    </message>
    <message>
        <source>&amp;Expand all</source>
        <translation>&amp;Expandir todo</translation>
    </message>
    <message>
        <source>&amp;Collapse all</source>
        <translation>&amp;Contraer todo</translation>
    </message>
    <message>
        <source>&amp;Select all</source>
        <translation>&amp;Seleccionar todo</translation>
    </message>
    <message>
        <source>&amp;Unselect all</source>
        <translation>&amp;Deseleccionar todo</translation>
    </message>
    <message>
        <source>&amp;Active</source>
        <translation>&amp;Activo</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Agregar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Combinar</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Ordenar</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation>Advertencias</translation>
    </message>
    <message>
        <source>Dictionaries</source>
        <translation>Diccionarios</translation>
    </message>
    <message>
        <source>Add words</source>
        <translation>Agregar palabras</translation>
    </message>
    <message>
        <source>Edit selected words</source>
        <translation>Editar las palabras seleccionadas</translation>
    </message>
    <message>
        <source>Import a dictionary</source>
        <translation>Importar un diccionario</translation>
    </message>
    <message>
        <source>Merge another model, dictionary or codebook</source>
        <translation>Combinar otro modelo, diccionario o libro de códigos</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Buscar...</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Fuente</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frecuencia</translation>
    </message>
    <message>
        <source>Case occurrence</source>
        <translation>Ocurrencia en casos</translation>
    </message>
</context>
</TS>
